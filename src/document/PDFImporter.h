#pragma once
// The text of a PDF file as attributed text, page by page.
#include "platform/foundation/AttributedString.h"

#include <QByteArray>
#include <optional>

namespace orvane {

class PDFImporter {
public:
    PDFImporter() = delete;

    /// Each page's text, round-tripped through RTF so that it carries the same
    /// attributes as any imported text, joined without separators (pages whose
    /// round trip fails add nothing); hyphenation at line ends repaired; the whole
    /// text in the default paragraph style. None when there are no data or they
    /// are not a readable PDF document.
    static std::optional<platform::AttributedString> createStringFromPDFData(const QByteArray &data);
};

} // namespace orvane
