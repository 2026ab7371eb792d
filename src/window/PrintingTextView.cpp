/*
 * Lays a copy of a document's text out page by page for printing and draws it. knowsPageRange
 * works out the printable text size from the print information of the accessory controller. It
 * lays the QTextDocument out again only when that size or the rewrap choice has changed, then
 * reports the page count. drawPage paints one page's slice of the laid-out document, scaled and
 * shifted into the page margins, and adds the header and footer when the print information's
 * dictionary asks for them. The document held by m_projection works in pixels, and pixelsPerPoint
 * converts them to and from the points of the paper.
 */
#include "window/PrintingTextView.h"

#include "platform/appkit/AttachmentObjectHandler.h"
#include "platform/documents/PrintInfo.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/TextStorage.h"
#include "platform/foundation/UserDefaults.h"
#include "window/PrintPanelAccessoryController.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace orvane {

using platform::PrintInfo;

namespace {

/// The header and footer text size, in points.
constexpr int HeaderFooterTextSize = 9;

} // namespace

PrintingTextView::PrintingTextView(QObject *parent) : QObject(parent), m_projection(this) {}

PrintingTextView::~PrintingTextView() = default;

double PrintingTextView::defaultLineFragmentPadding()
{
    // The margin of a default document is read on the first call and reused afterwards.
    static const double padding = QTextDocument().documentMargin();
    return padding;
}

void PrintingTextView::replaceTextStorage(const platform::TextStorage &storage)
{
    // reset hands back the previous document, which is destroyed here.
    std::unique_ptr<QTextDocument> previous = m_projection.reset(storage.attributedString());
    previous.reset();
    // A new text is laid out at the next question, whatever was asked before.
    m_previousValueOfDocumentSizeInPage = QSizeF(0, 0);
}

void PrintingTextView::setPrintPanelAccessoryController(std::unique_ptr<PrintPanelAccessoryController> controller)
{
    m_accessory = std::move(controller);
}

PrintInfo *PrintingTextView::printInfo() const
{
    return m_accessory ? m_accessory->representedObject() : nullptr;
}

bool PrintingTextView::knowsPageRange(platform::Range *range)
{
    PrintInfo *info = printInfo();
    if (!info || !range)
        return false;
    const QSizeF paper = info->paperSize();
    const QMarginsF margins = info->margins();
    // The document margin, in pixels, is turned into points and added at both sides. Example:
    // paper 612 wide with 72-point margins leaves 468 points for the text after the document's own
    // margins.
    const double padding = defaultLineFragmentPadding() / m_projection.pixelsPerPoint();
    const QSizeF size(paper.width() - margins.left() - margins.right() + 2 * padding,
                      paper.height() - margins.top() - margins.bottom());
    const bool wrapping = m_accessory->wrappingToFit();
    // When the page and the rewrap choice are unchanged, asking again reuses the layout, and
    // pageLayoutCount stays the same.
    if (size != m_previousValueOfDocumentSizeInPage || wrapping != m_previousValueOfWrappingToFit) {
        m_previousValueOfDocumentSizeInPage = size;
        m_previousValueOfWrappingToFit = wrapping;
        // Without the window's size (a window never shown) the text has no width of
        // its own to keep: it takes the page's rather than a width of nothing.
        const bool hasOriginal = m_originalSize.width() > 0;
        // Rewrap uses the printable size; otherwise the window's size is used when it is known.
        layOut(wrapping || !hasOriginal ? size : m_originalSize, wrapping);
    }
    *range = platform::Range{1, uint64_t(std::max(1, m_projection.document()->pageCount()))};
    return true;
}

void PrintingTextView::layOut(const QSizeF &frame, bool wrapping)
{
    // m_frame must be set before the page height is taken, because pageHeightInView depends on
    // scaleOnPage, which reads m_frame.
    m_frame = frame;
    const double px = m_projection.pixelsPerPoint();
    QTextDocument *document = m_projection.document();
    const double width = std::max(1.0, frame.width() * px);
    // With rewrap on, embedded objects are limited to the text width between the two document
    // margins.
    m_projection.attachmentHandler()->setMaximumObjectWidth(
        wrapping ? std::max(1.0, width - 2 * document->documentMargin()) : 0);
    // The objects' sizes are cached by the layout: every character is measured again.
    document->markContentsDirty(0, document->characterCount());
    document->setPageSize(QSizeF(width, std::max(1.0, pageHeightInView() * px)));
    ++m_pageLayoutCount;
}

double PrintingTextView::scaleOnPage() const
{
    const PrintInfo *info = printInfo();
    // Scaling applies only with Fit horizontal pagination and a positive frame width; otherwise
    // the scale is 1.
    if (!info || info->horizontalPagination() != PrintInfo::Pagination::Fit || !(m_frame.width() > 0))
        return 1.0;
    // Example: an 800-point frame on a 468-point printable width gives 0.585; narrow views are
    // never enlarged.
    return std::min(1.0, info->imageableSize().width() / m_frame.width());
}

double PrintingTextView::pageHeightInView() const
{
    const PrintInfo *info = printInfo();
    // The page height grows as the scale shrinks: 648 printable points at a scale of 0.585 hold
    // about 1107.7 view points.
    return info ? info->imageableSize().height() / scaleOnPage() : 0.0;
}

void PrintingTextView::drawPage(QPainter &painter, int page, const QString &jobTitle) const
{
    const PrintInfo *info = printInfo();
    if (!info || page < 1)
        return;
    QTextDocument *document = m_projection.document();
    const double px = m_projection.pixelsPerPoint();
    const double scale = scaleOnPage();
    const double pageHeight = pageHeightInView() * px;
    // Page n is the slice starting at (n − 1) page heights; page 2 begins one page height down the
    // document.
    const QRectF clip(0, (page - 1) * pageHeight, document->pageSize().width(), pageHeight);

    QPointF origin(info->margins().left(), info->margins().top());
    // Centring adds half of the printable width the scaled frame leaves unused, and never a
    // negative shift.
    if (info->isHorizontallyCentered())
        origin.rx() += std::max(0.0, (info->imageableSize().width() - m_frame.width() * scale) / 2);

    painter.save();
    painter.translate(origin);
    // scale / px turns document pixels into scaled points; the translate that follows lifts this
    // page's slice up to the origin.
    painter.scale(scale / px, scale / px);
    painter.translate(0, -clip.top());
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    // Paper is white whatever the desktop's colours: text without a colour prints black.
    context.palette.setColor(QPalette::Text, Qt::black);
    document->documentLayout()->draw(&painter, context);
    painter.restore();

    if (platform::UserDefaults::boolFromValue(info->dictionary().value(PrintInfo::HeaderAndFooterKey)))
        drawHeaderAndFooter(painter, page, std::max(1, document->pageCount()), jobTitle);
}

void PrintingTextView::drawHeaderAndFooter(QPainter &painter, int page, int pageCount, const QString &jobTitle) const
{
    const PrintInfo *info = printInfo();
    const QSizeF paper = info->paperSize();
    const QMarginsF margins = info->margins();
    const double width = info->imageableSize().width();
    painter.save();
    QFont font = painter.font();
    // The painter works in points, so the header's 9 pixels come out as 9 points.
    font.setPixelSize(HeaderFooterTextSize); // the painter draws in points
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The header band runs from the top of the paper to half the top margin plus the text size,
    // with the title on the left and the date on the right.
    const QRectF header(margins.left(), 0, width, margins.top() / 2 + HeaderFooterTextSize);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, jobTitle);
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter,
                     QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    // The footer band is centred half a bottom margin above the paper's foot: 792 high with a
    // 72-point margin centres it at 756.
    const double footerTop = paper.height() - margins.bottom() / 2 - HeaderFooterTextSize;
    const QRectF footer(margins.left(), footerTop, width, 2 * HeaderFooterTextSize);
    // The localized footer format is filled with the page number first and then the page count.
    painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter,
                     platform::localized(QStringLiteral("PrintPageFooter")).arg(page).arg(pageCount));
    painter.restore();
}

} // namespace orvane
