#pragma once
// The entry for reading attributed text from data or a file whose format the
// reader detects: RTF, HTML or plain text; a folder is read as RTFD. PDF is not
// read here (PdfText gives its text).
#include "TextDocumentAttributes.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Error.h"

#include <QByteArray>
#include <optional>

namespace orvane::platform {

class AttributedStringReader {
public:
    enum class Format { Automatic, Rtf, Html, PlainText };

    /// Files larger than this are not read.
    static constexpr qint64 MaxFileSize = 256 * 1024 * 1024;

    /// RTF when the text begins with "{\rtf", HTML when it begins like an HTML
    /// document, plain text otherwise; the text is decoded first as plain text is
    /// (byte-order marks of UTF-8, UTF-16 and UTF-32, UTF-16 without a mark), so
    /// an HTML page saved as UTF-16 is HTML.
    static Format detectFormat(const QByteArray &data);
    /// The text of `data` in `format` (detected when Automatic); none with an error
    /// when the data cannot be read in that format. Attachments are left out.
    static std::optional<AttributedString> read(const QByteArray &data, Format format = Format::Automatic,
                                                TextDocumentAttributes *documentAttributes = nullptr,
                                                Error *error = nullptr);
    /// The text of the file or RTFD folder at `path`.
    static std::optional<AttributedString> readFile(const QString &path, Format format = Format::Automatic,
                                                    TextDocumentAttributes *documentAttributes = nullptr,
                                                    Error *error = nullptr);
    /// What plain text gets: Helvetica 12 and the default paragraph style.
    static Attributes defaultAttributes();
};

} // namespace orvane::platform
