/*
 * Builds and checks package metadata. ApplicationInfo::current reads the running application's
 * identifier and version, with logged fallbacks. metadataDictionary wraps those, the creation date
 * and the two format versions under one header key. checkMetadata reads the contents entry back
 * and judges the package readable, broken or newer. entryContents is the shared lookup of a named
 * regular file among the package's children.
 */
#include "document/DocumentPackage.h"

#include "platform/foundation/FileWrapper.h"
#include "platform/foundation/Log.h"

#include <QCoreApplication>

namespace orvane {

using platform::PropertyList;

DocumentPackage::ApplicationInfo DocumentPackage::ApplicationInfo::current()
{
    ApplicationInfo info;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // Read from a dynamic property; when it is unset the string is empty and the fallback
        // below applies.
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

std::optional<QByteArray> DocumentPackage::entryContents(const platform::FileWrapper &package, const QString &name)
{
    const auto &children = package.fileWrappers();
    const auto found = children.find(name);
    // A missing child, a null wrapper or a non-regular entry gives nullopt, which checkMetadata
    // treats as Broken.
    if (found == children.end() || !found->second || !found->second->isRegularFile())
        return std::nullopt;
    return found->second->regularFileContents();
}

DocumentPackage::Compatibility DocumentPackage::checkMetadata(const platform::FileWrapper &package)
{
    const std::optional<QByteArray> contents = entryContents(package, ContentsEntry);
    if (!contents)
        return Compatibility::Broken;
    const std::optional<PropertyList> metadata = PropertyList::fromBytes(*contents);
    if (!metadata)
        return Compatibility::Broken;
    const PropertyList version = metadata->value(HeaderKey).value(CompatibilityVersionKey);
    // Anything but an integer at header → compatibility version counts as Broken.
    if (!version.isInteger())
        return Compatibility::Broken;
    // Stored unsigned: a value with the top bit set is huge, not negative.
    if (version.toUnsigned() >= quint64(FirstRefusedCompatibilityVersion))
        return Compatibility::Newer;
    return Compatibility::Readable;
}

} // namespace orvane
