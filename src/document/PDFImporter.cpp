/*
 * Loads PDF data with PdfText and builds one attributed string from its pages. Each page passes
 * through RtfWriter and RtfReader and is appended in page order. ImportUtils then cleans the
 * joined text and repairs its hyphenation, and the default paragraph style replaces every other. A
 * document with no pages yields an empty text, not none.
 */
#include "document/PDFImporter.h"

#include "document/ImportUtils.h"
#include "platform/text/PdfText.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"

namespace orvane {

using platform::AttributedString;
using platform::Range;

std::optional<AttributedString> PDFImporter::createStringFromPDFData(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    const std::unique_ptr<platform::PdfText> pdf = platform::PdfText::load(data);
    if (!pdf)
        return std::nullopt;

    AttributedString joined;
    for (int page = 0; page < pdf->pageCount(); ++page) {
        // One page at a time: its text, RTF and the text read back go before the next.
        const AttributedString pageText = pdf->pageAttributedText(page);
        if (const std::optional<AttributedString> roundTrip =
                platform::RtfReader::read(platform::RtfWriter::write(pageText)))
            joined.append(*roundTrip);
    }

    AttributedString text = ImportUtils::createCleanCopyFromPDFString(joined);
    const Range whole{0, text.length()};
    text.removeAttribute(platform::AttributeName::ParagraphStyle, whole);
    // An empty range gets no style, so an empty text stays without attributes.
    if (whole.length > 0)
        text.addAttribute(platform::AttributeName::ParagraphStyle, platform::ParagraphStyle::defaultStyle(), whole);
    return text;
}

} // namespace orvane
