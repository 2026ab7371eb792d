#pragma once
// Writes attributed text as RTF: a font table, sizes, bold and italic, colours
// (a colour table, with an expanded table that keeps gray and RGB spaces exactly),
// underline, strikethrough, super- and subscript, baseline offsets, links,
// paragraph alignment, spacing, line heights, indents, tab stops, writing
// direction and text lists; characters outside ASCII as \uN with a Windows-1252
// fallback. Attachments are left out unless the caller says how to write them.
#include "TextDocumentAttributes.h"
#include "platform/foundation/AttributedString.h"

#include <QByteArray>
#include <functional>

namespace orvane::platform {

class TextAttachment;

class RtfWriter {
public:
    struct Options {
        /// Each attachment is written as the text this gives (empty: nothing). When
        /// unset, attachments are left out: the text "without tags".
        std::function<QString(const TextAttachment &)> attachmentText;
        /// For RTFD: the name of the file that holds an attachment's contents, written
        /// as a reference to that file; an empty name falls back to `attachmentText`.
        std::function<QString(const TextAttachment &)> attachmentFileName;
        /// Written when set: background colour, paper size, margins, view size, default tab interval.
        TextDocumentAttributes documentAttributes;
    };

    /// The RTF of the whole of `text`.
    static QByteArray write(const AttributedString &text, const Options &options);
    static QByteArray write(const AttributedString &text) { return write(text, Options()); }
};

} // namespace orvane::platform
