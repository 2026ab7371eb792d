/*
 * Keeps a document's page layout in points and in full-page mode, defaulting to the locale's
 * paper, and derives the paper and printable sizes from it.
 */
#include "platform/documents/PrintInfo.h"

#include <QLocale>
#include <QPageSize>
#include <QRectF>

#include <algorithm>

namespace orvane::platform {

namespace {

QPageSize::PageSizeId localePaper()
{
    // Locales that measure in US imperial units get Letter; all others get A4.
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

} // namespace

PrintInfo::PrintInfo()
    : m_layout(QPageSize(localePaper()), QPageLayout::Portrait, QMarginsF(72, 90, 72, 90), QPageLayout::Point)
{
    m_layout.setMode(QPageLayout::FullPageMode);
}

void PrintInfo::setPageLayout(const QPageLayout &layout)
{
    m_layout = layout;
    // Whatever units the caller used, the stored layout stays in points and full-page mode.
    m_layout.setUnits(QPageLayout::Point);
    m_layout.setMode(QPageLayout::FullPageMode);
}

QSizeF PrintInfo::paperSize() const
{
    return m_layout.fullRect(QPageLayout::Point).size();
}

void PrintInfo::setMargins(const QMarginsF &margins)
{
    // Full-page mode: the margins are ours, not clamped to a printer's hardware margins.
    m_layout.setMode(QPageLayout::FullPageMode);
    m_layout.setMargins(margins);
}

QSizeF PrintInfo::imageableSize() const
{
    const QSizeF paper = paperSize();
    const QMarginsF m = margins();
    // Letter is 612 by 792 points, so margins of 72 each side and 90 top and bottom leave 468 by
    // 612. Margins wider than the paper give 0, not a negative size.
    return QSizeF(std::max(0.0, paper.width() - m.left() - m.right()),
                  std::max(0.0, paper.height() - m.top() - m.bottom()));
}

} // namespace orvane::platform
