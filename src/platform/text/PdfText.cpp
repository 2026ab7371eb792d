/*
 * Reads the text of PDF pages through Poppler's C++ interface. load keeps its own copy of the
 * bytes and opens the document on it, refusing empty input and documents that are unreadable or
 * locked. pageText extracts one page in physical layout, and normalizePageText evens out its line
 * breaks.
 */
#include "PdfText.h"

#include "AttributedStringReader.h"
#include "TextFormatError.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <mutex>

namespace orvane::platform {

namespace {

void quietPoppler()
{
    // Poppler reports every oddity of a damaged file on stderr; a hostile file
    // could flood the log with them.
    static std::once_flag once;
    // The no-op handler is installed once per process, whichever thread loads first.
    std::call_once(once, [] { poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr); });
}

QString fromUstring(const poppler::ustring &s)
{
    const poppler::byte_array utf8 = s.to_utf8();
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

PdfText::~PdfText() = default;

std::unique_ptr<PdfText> PdfText::load(const QByteArray &data, Error *error)
{
    // Poppler takes an int length, so data beyond that limit are refused with empty input.
    if (data.isEmpty() || data.size() > std::numeric_limits<int>::max()) {
        setError(error, TextFormatError::make(TextFormatError::NotInFormat, QStringLiteral("There are no PDF data.")));
        return nullptr;
    }
    quietPoppler();
    std::unique_ptr<PdfText> pdf(new PdfText);
    pdf->m_data = data;
    // The detached copy gives this object sole ownership of the buffer Poppler points into.
    pdf->m_data.detach();
    pdf->m_document.reset(poppler::document::load_from_raw_data(pdf->m_data.constData(), int(pdf->m_data.size())));
    // Password-locked documents are treated as unreadable.
    if (!pdf->m_document || pdf->m_document->is_locked()) {
        setError(error, TextFormatError::make(TextFormatError::NotInFormat,
                                              QStringLiteral("The data are not a readable PDF document.")));
        return nullptr;
    }
    return pdf;
}

int PdfText::pageCount() const { return m_document ? m_document->pages() : 0; }

QString PdfText::normalizePageText(const QString &raw)
{
    QString text = raw;
    // CRLF is replaced first, so it becomes one "\n", not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Form feeds between parts of a page also become line breaks.
    text.replace(u'\f', u'\n');
    while (text.endsWith(u'\n'))
        text.chop(1);
    // Starting at 2 and stopping before the last character keeps both neighbours of the hyphen in
    // range: "exam-\nple" becomes "exam- ple".
    for (qsizetype i = 2; i + 1 < text.size(); ++i) {
        if (text[i] == u'\n' && text[i - 1] == u'-' && text[i - 2].isLetter() && text[i + 1].isLetter())
            text[i] = u' ';
    }
    // All trailing breaks were chopped above, so non-empty text ends with exactly one "\n"; empty
    // text stays empty.
    if (!text.isEmpty())
        text.append(u'\n');
    return text;
}

QString PdfText::pageText(int index) const
{
    // An index outside the document yields empty text, as does a page Poppler cannot create.
    if (index < 0 || index >= pageCount())
        return {};
    std::unique_ptr<poppler::page> page(m_document->create_page(index));
    if (!page)
        return {};
    return normalizePageText(fromUstring(page->text(page->page_rect(), poppler::page::physical_layout)));
}

AttributedString PdfText::pageAttributedText(int index) const
{
    return AttributedString(pageText(index), AttributedStringReader::defaultAttributes());
}

} // namespace orvane::platform
