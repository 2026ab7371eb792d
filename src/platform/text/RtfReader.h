#pragma once
// Reads RTF into attributed text: fonts, sizes, bold and italic, colours,
// underline, strikethrough, super- and subscript, links, paragraph alignment,
// spacing, indents, tab stops, text lists, and the document's background colour,
// paper, margins and view size. Code-page escapes (\'hh under \ansicpg, \cpg or a
// font's \fcharset), \uN with \ucN skipping, and \upr/\ud are decoded; unknown
// control words and \* destinations are ignored. Tables come out as tab-separated
// lines; pictures, objects, headers, footers and footnotes are left out.
//
// Hostile input is bounded: the size and the group depth have limits, numbers are
// clamped, and every byte is looked at a fixed number of times.
#include "TextDocumentAttributes.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Error.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>

namespace orvane::platform {

class TextAttachment;

class RtfReader {
public:
    struct Options {
        /// Larger input is refused.
        qsizetype maxInputSize = 256 * 1024 * 1024;
        /// Deeper nesting of groups is refused.
        int maxGroupDepth = 512;
        /// Gives the attachment for a file an RTFD names (\NeXTGraphic); when unset, or
        /// when it answers null, the attachment is left out of the text.
        std::function<std::shared_ptr<TextAttachment>(const QString &fileName)> attachmentForFile;
    };

    /// True when `data` begins (after white space) with "{\rtf".
    static bool looksLikeRtf(const QByteArray &data);

    /// The text of `data`, or none with an error in the domain TextFormatError::Domain.
    /// `documentAttributes`, when given, receives what the file says of the document.
    static std::optional<AttributedString> read(const QByteArray &data,
                                                TextDocumentAttributes *documentAttributes = nullptr,
                                                Error *error = nullptr);
    static std::optional<AttributedString> read(const QByteArray &data, const Options &options,
                                                TextDocumentAttributes *documentAttributes = nullptr,
                                                Error *error = nullptr);
};

} // namespace orvane::platform
