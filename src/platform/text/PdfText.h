#pragma once
// The text of a PDF document, page by page, through Poppler. Lines come in
// reading order, one "\n" after each; a line that ends in a hyphen right after a
// letter and is followed by a line starting with a letter is joined to it with a
// space ("exam- ple"), so that whoever repairs hyphenation sees the break as
// hyphen and space. Each page's text that is not empty ends with "\n", so pages
// joined without a separator do not run words together.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Error.h"

#include <QByteArray>
#include <memory>

namespace poppler {
class document;
}

namespace orvane::platform {

class PdfText {
public:
    ~PdfText();
    PdfText(const PdfText &) = delete;
    PdfText &operator=(const PdfText &) = delete;

    /// The document in `data`, or null when there are no data, they are not a PDF
    /// document, or it is locked by a password.
    static std::unique_ptr<PdfText> load(const QByteArray &data, Error *error = nullptr);

    int pageCount() const;
    /// The text of page `index` (0-based); empty outside the document.
    QString pageText(int index) const;
    /// The same text in the default font and paragraph style.
    AttributedString pageAttributedText(int index) const;

    /// The text of one page as Poppler gives it, with hyphenated line ends joined and
    /// a final "\n"; for tests of the line handling.
    static QString normalizePageText(const QString &raw);

private:
    PdfText() = default;
    QByteArray m_data; // Poppler reads the bytes in place: they live as long as the document
    std::unique_ptr<poppler::document> m_document;
};

} // namespace orvane::platform
