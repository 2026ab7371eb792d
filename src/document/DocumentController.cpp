/*
 * Supplies the application's document-controller policy. Every document made through the default
 * factory is a Document sharing the controller's type registry. Native and second-package types,
 * and types conforming to them, open in place; other types are imported as untitled. One package
 * error is reworded before it reaches the user.
 */
#include "document/DocumentController.h"

#include "document/Document.h"
#include "document/DocumentPackage.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/foundation/Localization.h"

namespace orvane {

using platform::DocumentTypeIds::Native;
using platform::DocumentTypeIds::Penlark;
using platform::Error;

DocumentController::DocumentController(std::shared_ptr<const platform::DocumentTypeRegistry> types, QObject *parent)
    : DocumentControllerBase(std::move(types), parent)
{
    // The registry is captured once, at construction; the requested type is ignored.
    setDefaultDocumentFactory([registry = typeRegistry()](const QString &) {
        auto document = std::make_unique<Document>();
        document->setTypeRegistry(registry);
        return document;
    });
}

QString DocumentController::defaultType() const
{
    return Native;
}

DocumentController::OpenPolicy DocumentController::openPolicyForType(const QString &type) const
{
    const auto registry = typeRegistry();
    if (registry->conformsTo(type, Native) || registry->conformsTo(type, Penlark))
        return OpenPolicy::InPlace;
    return OpenPolicy::ImportAsUntitled;
}

Error DocumentController::willPresentError(const Error &error) const
{
    // Only code 0 of the package domain is reworded; the rewording keeps its domain and code.
    if (error.domain != DocumentPackage::SpecificErrorDomain || error.code != 0)
        return error;
    return Error(error.domain, error.code, platform::localized(QStringLiteral("Cannot open document")),
                 platform::localized(QStringLiteral("AttemptToOpenDocumentCreatedWithNewerVersion")));
}

} // namespace orvane
