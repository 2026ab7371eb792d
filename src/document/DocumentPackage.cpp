#include "document/DocumentPackage.h"

#include "platform/foundation/Log.h"

#include <QCoreApplication>

namespace orvane {

using platform::PropertyList;

DocumentPackage::ApplicationInfo DocumentPackage::ApplicationInfo::current()
{
    ApplicationInfo info;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        info.bundleIdentifier = app->property("bundleIdentifier").toString();
        info.version = QCoreApplication::applicationVersion();
    }
    if (info.bundleIdentifier.isEmpty()) {
        OV_LOG(QStringLiteral("Failed to get bundle ID of application."));
        info.bundleIdentifier = QStringLiteral("orvane");
    }
    if (info.version.isEmpty()) {
        OV_LOG(QStringLiteral("Failed to get bundle version of application."));
        info.version = QStringLiteral("???");
    }
    return info;
}

PropertyList DocumentPackage::metadataDictionary(const ApplicationInfo &application, const QDateTime &created)
{
    PropertyList::Dictionary header;
    header.insert(ApplicationKey, PropertyList::fromString(application.bundleIdentifier));
    header.insert(ApplicationVersionKey, PropertyList::fromString(application.version));
    header.insert(CreatedKey, PropertyList::fromDate(created));
    header.insert(DocumentFormatVersionKey, PropertyList::fromInteger(DocumentFormatVersion));
    header.insert(CompatibilityVersionKey, PropertyList::fromInteger(CompatibilityVersion));
    return PropertyList::fromDictionary({{HeaderKey, PropertyList::fromDictionary(header)}});
}

} // namespace orvane
