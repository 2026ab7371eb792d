/*
 * Reads attributed text from bytes or from a path. The format is chosen from a decoded head of the
 * data: RTF and HTML go to their own readers, and anything else is decoded as plain text with the
 * default attributes. RTF stored as UTF-16 or UTF-32 is first rewritten into ASCII with Unicode
 * escapes. readFile reads a folder as an RTFD package, and limits a plain file to MaxFileSize both
 * before opening it and while reading it.
 */
#include "AttributedStringReader.h"

#include "HtmlImport.h"
#include "PlainTextCodec.h"
#include "RtfReader.h"
#include "RtfdPackage.h"
#include "TextFormatError.h"
#include "platform/foundation/BoundedRead.h"

#include <QFile>
#include <QFileInfo>

namespace orvane::platform {

Attributes AttributedStringReader::defaultAttributes()
{
    Attributes attributes;
    attributes.insert(AttributeName::Font, FontDescriptor(QStringLiteral("Helvetica"), 12.0));
    attributes.insert(AttributeName::ParagraphStyle, ParagraphStyle::defaultStyle());
    return attributes;
}

namespace {

// How much of the start of the data is decoded to recognise the format.
constexpr qsizetype HeadBytes = 4096;

bool textLooksLikeRtf(const QString &head)
{
    // A leading byte-order mark is skipped, along with spaces and the ASCII controls from tab to
    // carriage return, before looking for the RTF signature.
    qsizetype i = head.startsWith(u'\uFEFF') ? 1 : 0;
    while (i < head.size() && (head[i] == u' ' || (head[i] >= u'\t' && head[i] <= u'\r')))
        ++i;
    return QStringView(head).sliced(i).startsWith(u"{\\rtf");
}

// RTF saved as UTF-16 or UTF-32 made into the ASCII bytes RTF is written in:
// every other character as the Unicode escape of each of its UTF-16 units.
QByteArray rtfBytes(const QByteArray &data)
{
    qsizetype mark = 0;
    const PlainTextCodec::Encoding encoding = PlainTextCodec::detectEncoding(data, &mark);
    // UTF-8 and Windows-1252 data are already bytes the RTF reader takes, so they are passed
    // through unchanged.
    if (encoding == PlainTextCodec::Encoding::Utf8 || encoding == PlainTextCodec::Encoding::Windows1252)
        return data;
    QString text = PlainTextCodec::decode(data);
    if (text.startsWith(u'\uFEFF'))
        text.remove(0, 1);
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (c.unicode() < 0x80)
            out.append(char(c.unicode()));
        else
            out.append("\\u").append(QByteArray::number(qint16(c.unicode()))).append('?');
    }
    return out;
}

} // namespace

AttributedStringReader::Format AttributedStringReader::detectFormat(const QByteArray &data)
{
    // Decoded first, so that a byte-order mark or UTF-16 hides no format.
    const QString head = PlainTextCodec::decodeHead(data, HeadBytes);
    if (textLooksLikeRtf(head))
        return Format::Rtf;
    if (HtmlImport::textLooksLikeHtml(head))
        return Format::Html;
    return Format::PlainText;
}

std::optional<AttributedString> AttributedStringReader::read(const QByteArray &data, Format format,
                                                             TextDocumentAttributes *documentAttributes, Error *error)
{
    if (format == Format::Automatic)
        format = detectFormat(data);
    switch (format) {
    case Format::Rtf:
        return RtfReader::read(rtfBytes(data), documentAttributes, error);
    case Format::Html:
        return HtmlImport::read(data, documentAttributes, error);
    default:
        break;
    }
    // The size limit is applied here only to plain text; RTF and HTML are handed to their readers
    // without this check.
    if (data.size() > MaxFileSize) {
        setError(error, TextFormatError::make(TextFormatError::TooLarge, QStringLiteral("The text is too large.")));
        return std::nullopt;
    }
    PlainTextCodec::Encoding encoding;
    const QString text = PlainTextCodec::decode(data, &encoding);
    if (documentAttributes) {
        *documentAttributes = TextDocumentAttributes();
        documentAttributes->documentType = TextDocumentType::PlainText;
        documentAttributes->characterEncoding = PlainTextCodec::encodingName(encoding);
    }
    return AttributedString(text, defaultAttributes());
}

std::optional<AttributedString> AttributedStringReader::readFile(const QString &path, Format format,
                                                                 TextDocumentAttributes *documentAttributes,
                                                                 Error *error)
{
    const QFileInfo info(path);
    if (info.isDir())
        return RtfdPackage::readFromPath(path, false, documentAttributes, error);
    QFile file(path);
    // Checking the reported size first refuses an oversized file without opening it, and an open
    // failure is reported as a file error.
    if (info.size() > MaxFileSize || !file.open(QIODevice::ReadOnly)) {
        setError(error, TextFormatError::make(info.size() > MaxFileSize ? TextFormatError::TooLarge
                                                                        : TextFormatError::FileError,
                                              QStringLiteral("The file could not be read.")));
        return std::nullopt;
    }
    BoundedRead::Failure failure;
    // The read is capped at MaxFileSize as well, so a file larger than its reported size is still
    // refused as too large rather than read in full.
    const auto bytes = BoundedRead::readAll(file, MaxFileSize, &failure);
    if (!bytes) {
        setError(error, TextFormatError::make(failure == BoundedRead::Failure::TooLarge ? TextFormatError::TooLarge
                                                                                        : TextFormatError::FileError,
                                              QStringLiteral("The file could not be read.")));
        return std::nullopt;
    }
    return read(*bytes, format, documentAttributes, error);
}

} // namespace orvane::platform
