#pragma once
// Identifiers of the document types the application declares.
#include <QString>

namespace orvane::platform::DocumentTypeIds {

// Parents in the conformance tree.
inline const QString Item = QStringLiteral("public.item");
inline const QString Content = QStringLiteral("public.content");
inline const QString CompositeContent = QStringLiteral("public.composite-content");
inline const QString Data = QStringLiteral("public.data");
inline const QString Directory = QStringLiteral("public.directory");
inline const QString Package = QStringLiteral("com.apple.package");
inline const QString Text = QStringLiteral("public.text");
inline const QString ZipArchive = QStringLiteral("public.zip-archive");

// Readable foreign formats.
inline const QString PlainText = QStringLiteral("public.plain-text");
inline const QString Utf8PlainText = QStringLiteral("public.utf8-plain-text");
inline const QString Rtf = QStringLiteral("public.rtf");
inline const QString Rtfd = QStringLiteral("com.apple.rtfd");
inline const QString Pdf = QStringLiteral("com.adobe.pdf");
inline const QString Html = QStringLiteral("public.html");

// The application's own package, and the same package under the second firm's type.
inline const QString Native = QStringLiteral("com.quillfen.orvane.orvane");
inline const QString Penlark = QStringLiteral("com.marrowby.penlark.penlark");

// Exports without tags, offered only when saving a copy.
inline const QString RtfNoTags = QStringLiteral("com.quillfen.orvane.rtf-no-tags");
inline const QString TxtNoTags = QStringLiteral("com.quillfen.orvane.txt-no-tags");

} // namespace orvane::platform::DocumentTypeIds
