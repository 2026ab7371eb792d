#pragma once
// One kind of file the application knows: its identifier, what it conforms to,
// its file-name extensions and MIME types, and what the application does with it.
#include <QByteArrayList>
#include <QString>
#include <QStringList>

namespace orvane::platform {

/// What the application does with files of a type.
enum class DocumentRole {
    None,     ///< only a parent in the conformance tree (e.g. "public.text")
    Viewer,   ///< read (opened or imported), never written
    Editor,   ///< read and written
    Exporter, ///< written only when saving a copy, never read
};

struct DocumentType {
    /// Reverse-DNS identifier, e.g. "public.rtf".
    QString identifier;
    /// Identifiers of the types this one directly conforms to.
    QStringList conformsTo;
    /// File-name extensions without the dot, the preferred one first; compared
    /// without regard to case.
    QStringList extensions;
    QStringList mimeTypes;
    DocumentRole role = DocumentRole::None;
    /// The file is a folder (a package such as RTFD), not a regular file.
    bool isFolder = false;
    /// Leading bytes that identify a regular file of this type when its extension
    /// says nothing (e.g. "%PDF-").
    QByteArrayList magic;
    /// The type is recognised by its contents being text (valid UTF-8 or a UTF-16
    /// byte-order mark, no NUL bytes).
    bool sniffsAsText = false;

    bool isReadable() const { return role == DocumentRole::Viewer || role == DocumentRole::Editor; }
    bool isWritable() const { return role == DocumentRole::Editor || role == DocumentRole::Exporter; }
    QString preferredExtension() const { return extensions.isEmpty() ? QString() : extensions.first(); }
};

} // namespace orvane::platform
