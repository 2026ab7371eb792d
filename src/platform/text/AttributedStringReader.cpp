#include "AttributedStringReader.h"

#include "HtmlImport.h"
#include "PlainTextCodec.h"
#include "RtfReader.h"
#include "RtfdPackage.h"
#include "TextFormatError.h"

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

AttributedStringReader::Format AttributedStringReader::detectFormat(const QByteArray &data)
{
    if (RtfReader::looksLikeRtf(data))
        return Format::Rtf;
    if (HtmlImport::looksLikeHtml(data))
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
        return RtfReader::read(data, documentAttributes, error);
    case Format::Html:
        return HtmlImport::read(data, documentAttributes, error);
    default:
        break;
    }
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
    if (info.size() > MaxFileSize || !file.open(QIODevice::ReadOnly)) {
        setError(error, TextFormatError::make(info.size() > MaxFileSize ? TextFormatError::TooLarge
                                                                        : TextFormatError::FileError,
                                              QStringLiteral("The file could not be read.")));
        return std::nullopt;
    }
    return read(file.read(MaxFileSize), format, documentAttributes, error);
}

} // namespace orvane::platform
