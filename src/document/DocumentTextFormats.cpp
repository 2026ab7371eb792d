/*
 * Forwards each read to a platform reader and each export to a platform writer. Both exports first
 * pass the text through RTFExporter::stringByRemovingTags, so their output holds only the runs
 * without attachments. The reads return none whenever the reader does.
 */
#include "document/DocumentTextFormats.h"

#include "document/RTFExporter.h"
#include "platform/text/AttributedStringReader.h"
#include "platform/text/PlainTextCodec.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/RtfdPackage.h"

namespace orvane {

using platform::AttributedString;

std::optional<AttributedString> DocumentTextFormats::readAttributedText(const QByteArray &data)
{
    return platform::AttributedStringReader::read(data);
}

std::optional<AttributedString> DocumentTextFormats::readRtfd(const platform::FileWrapper &folder)
{
    return platform::RtfdPackage::read(folder);
}

QByteArray DocumentTextFormats::rtfWithoutTags(const AttributedString &text)
{
    return platform::RtfWriter::write(RTFExporter::stringByRemovingTags(text));
}

QByteArray DocumentTextFormats::plainTextWithoutTags(const AttributedString &text)
{
    // Only the character string of the stripped text is encoded, so its attributes are dropped.
    return platform::PlainTextCodec::encodeUtf8(RTFExporter::stringByRemovingTags(text).string());
}

} // namespace orvane
