#pragma once
// HTML read through QTextDocument and turned into attributed text: fonts,
// weights, italics, sizes, colours, underline, strikethrough, super- and
// subscript, links, alignment, margins, indents, line heights and lists (as
// text lists, each item starting with its marker between tabs). Nothing is
// fetched: images, style sheets and other resources are never loaded, and no
// script runs. Images are left out.
#include "TextDocumentAttributes.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Error.h"

#include <QByteArray>
#include <optional>

class QTextDocument;

namespace orvane::platform {

class HtmlImport {
public:
    /// Larger input is refused.
    static constexpr qsizetype MaxInputSize = 32 * 1024 * 1024;

    /// True when `data` start (after a mark and white space) like an HTML document,
    /// in whatever encoding PlainTextCodec finds for them.
    static bool looksLikeHtml(const QByteArray &data);
    /// The same for text already decoded.
    static bool textLooksLikeHtml(const QString &text);
    /// The text of HTML bytes, decoded after their byte-order mark, as UTF-16 when
    /// they look like it, else after their <meta> charset (UTF-8 by default).
    static std::optional<AttributedString> read(const QByteArray &data,
                                                TextDocumentAttributes *documentAttributes = nullptr,
                                                Error *error = nullptr);
    /// The text of an HTML string.
    static AttributedString fromHtml(const QString &html);
    /// The text of a document already laid out by Qt.
    static AttributedString fromTextDocument(const QTextDocument &document);
};

} // namespace orvane::platform
