#pragma once
// The application's document controller: documents of every readable type are
// Documents; the package types open in place, every other type is imported as an
// untitled native document; the error of a package from a newer version is
// worded for the user.
#include "platform/documents/DocumentControllerBase.h"

namespace orvane {

class DocumentController : public platform::DocumentControllerBase {
    Q_OBJECT
public:
    explicit DocumentController(std::shared_ptr<const platform::DocumentTypeRegistry> types = {},
                                QObject *parent = nullptr);

    /// The native type.
    QString defaultType() const override;
    /// InPlace for the package types, ImportAsUntitled for the rest.
    OpenPolicy openPolicyForType(const QString &type) const override;
    /// An "OVSpecificErrorDomain" error of code 0 gets the description "Cannot open
    /// document" and the recovery suggestion "AttemptToOpenDocumentCreatedWithNewerVersion"
    /// (localized); every other error is returned unchanged.
    platform::Error willPresentError(const platform::Error &error) const override;
};

} // namespace orvane
