#pragma once
// The document types the application knows, with conformance ("an RTF export is
// RTF, RTF is text") and the detection of a file's type from its name or contents.
// Built at start-up and read-only afterwards, so it may be read from any thread.
#include "platform/documents/DocumentType.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::platform {

struct Error;

class DocumentTypeRegistry {
public:
    DocumentTypeRegistry() = default;

    /// The types the application declares: the public parents, the readable
    /// foreign formats (plain text, RTF, RTFD, PDF, HTML), the two package types
    /// and the two export types.
    static std::shared_ptr<const DocumentTypeRegistry> standard();

    /// Adds `type`, or replaces the type of the same identifier. Registration
    /// order decides which type wins an extension (the first readable one).
    void registerType(DocumentType type);

    /// The type of `identifier`; none when unknown.
    const DocumentType *type(const QString &identifier) const;
    const std::vector<DocumentType> &types() const { return m_types; }

    /// True when `type` is `parent` or conforms to it through the declared parents
    /// (transitively). An unknown type conforms only to itself.
    bool conformsTo(const QString &type, const QString &parent) const;

    /// Identifiers of the readable types (Viewer and Editor), in registration order.
    QStringList readableTypes() const;
    /// Identifiers of the types written in place (Editor).
    QStringList writableTypes() const;
    /// Identifiers of the types written only as copies (Exporter).
    QStringList exportTypes() const;

    /// The readable type whose extensions hold `extension` (no dot, any case);
    /// a null string when none.
    QString readableTypeForExtension(const QString &extension) const;
    /// The readable type recognised from the first bytes of a regular file; a null
    /// string when none.
    QString readableTypeForContents(const QByteArray &head) const;
    /// The readable type of the file or folder at `path`: by extension first, then
    /// (regular files only) by its first bytes. A null string when none; `error`
    /// then says why (no such file, unreadable, unknown kind).
    QString readableTypeForFile(const QString &path, Error *error) const;
    /// The type whose MIME types hold `mimeType`; a null string when none.
    QString typeForMimeType(const QString &mimeType) const;

private:
    QStringList identifiersWhere(const std::function<bool(const DocumentType &)> &keep) const;

    std::vector<DocumentType> m_types;
};

} // namespace orvane::platform
