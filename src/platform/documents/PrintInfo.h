#pragma once
// The print information of a document: the paper with its orientation and
// margins (a QPageLayout in points), how a view wider than the page is
// paginated, whether the printed area is centred on the paper, and a dictionary
// of further settings (the header-and-footer choice among them). A value type:
// a print operation works on a copy of the document's.
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

namespace orvane::platform {

class PrintInfo {
public:
    /// How a view that does not fit the page across is printed: Auto splits it
    /// over several pages, Fit scales it down to the page width, Clip cuts it.
    enum class Pagination { Auto, Fit, Clip };

    /// The dictionary key of the header-and-footer choice (a boolean).
    static inline const QString HeaderAndFooterKey = QStringLiteral("NSPrintHeaderAndFooter");

    /// The system's defaults: the paper of the locale (Letter where the locale
    /// measures in US units, else A4), portrait, margins of 72 points left and
    /// right and 90 top and bottom, wide views clipped, centred both ways.
    PrintInfo();

    /// The paper, orientation and margins, in points.
    QPageLayout pageLayout() const { return m_layout; }
    /// Takes `layout` (converted to points).
    void setPageLayout(const QPageLayout &layout);
    /// The paper's size as it lies (landscape swaps the sides), in points.
    QSizeF paperSize() const;
    QMarginsF margins() const { return m_layout.margins(); }
    /// Sets the margins in points; the paper's own minimum margins do not apply.
    void setMargins(const QMarginsF &margins);
    /// The paper less the margins, in points (never negative).
    QSizeF imageableSize() const;

    Pagination horizontalPagination() const { return m_horizontalPagination; }
    void setHorizontalPagination(Pagination pagination) { m_horizontalPagination = pagination; }
    bool isHorizontallyCentered() const { return m_horizontallyCentered; }
    void setHorizontallyCentered(bool centered) { m_horizontallyCentered = centered; }
    bool isVerticallyCentered() const { return m_verticallyCentered; }
    void setVerticallyCentered(bool centered) { m_verticallyCentered = centered; }

    /// Further settings by key.
    const QVariantMap &dictionary() const { return m_dictionary; }
    QVariantMap &dictionary() { return m_dictionary; }

private:
    QPageLayout m_layout;
    Pagination m_horizontalPagination = Pagination::Clip;
    bool m_horizontallyCentered = true;
    bool m_verticallyCentered = true;
    QVariantMap m_dictionary;
};

} // namespace orvane::platform
