#pragma once
// A text view used only for printing: it shows a document's text, control tags
// drawn as their images, laid out for the page of the print information its
// accessory works on. Rewrapping lays the text out at the printable width of
// the page; otherwise the text wraps as in the document window (its
// `originalSize`) and a view wider than the page is scaled down to the page
// width. Lengths are in points unless named otherwise.
//
// The view takes a copy of the text when it is given it (the document's text
// objects are shared, not copied), so printing never changes the document.
// Main thread only.
#include "platform/appkit/TextProjection.h"
#include "platform/foundation/Range.h"

#include <QObject>
#include <QSizeF>

#include <memory>

class QPainter;

namespace orvane {

namespace platform {
class PrintInfo;
class TextStorage;
} // namespace platform

class PrintPanelAccessoryController;

class PrintingTextView : public QObject {
    Q_OBJECT
public:
    explicit PrintingTextView(QObject *parent = nullptr);
    ~PrintingTextView() override;

    /// Shows the text of `storage` (as it is now).
    void replaceTextStorage(const platform::TextStorage &storage);
    /// 0 horizontal; other values are kept but laid out horizontally.
    void setLayoutOrientation(int64_t orientation) { m_layoutOrientation = orientation; }
    int64_t layoutOrientation() const { return m_layoutOrientation; }

    PrintPanelAccessoryController *printPanelAccessoryController() const { return m_accessory.get(); }
    /// Owns `controller`.
    void setPrintPanelAccessoryController(std::unique_ptr<PrintPanelAccessoryController> controller);
    /// The unzoomed size of the document window's text view when printing began.
    QSizeF originalSize() const { return m_originalSize; }
    void setOriginalSize(const QSizeF &size) { m_originalSize = size; }

    /// Lays the view out for the page when the page or the rewrap choice changed
    /// since last time, then gives the pages, from 1. False without an accessory
    /// and its print information.
    bool knowsPageRange(platform::Range *range);

    /// The view's frame after the last layout.
    QSizeF frameSize() const { return m_frame; }
    /// How many times the view was laid out for the page.
    int pageLayoutCount() const { return m_pageLayoutCount; }
    /// The view's scale on paper: below 1 when a wide view is fitted to the page.
    double scaleOnPage() const;
    /// Draws page `page` (from 1) with its header and footer when the print
    /// information asks for them. `painter` draws in points over the whole paper.
    void drawPage(QPainter &painter, int page, const QString &jobTitle) const;

    /// The padding a new layout leaves at each side of a line (points), taken once.
    static double defaultLineFragmentPadding();

private:
    platform::PrintInfo *printInfo() const;
    /// Rewrap: the view at the printable width with large images scaled down;
    /// otherwise the window's width, images as they are.
    void layOut(const QSizeF &frame, bool wrapping);
    /// The height of one page in view points.
    double pageHeightInView() const;
    void drawHeaderAndFooter(QPainter &painter, int page, int pageCount, const QString &jobTitle) const;

    platform::TextProjection m_projection;
    QSizeF m_previousValueOfDocumentSizeInPage{0, 0};
    bool m_previousValueOfWrappingToFit = false;
    std::unique_ptr<PrintPanelAccessoryController> m_accessory;
    QSizeF m_originalSize{0, 0};
    QSizeF m_frame{0, 0};
    int64_t m_layoutOrientation = 0;
    int m_pageLayoutCount = 0;
};

} // namespace orvane
