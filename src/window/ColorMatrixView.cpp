/*
 * Lays the swatches out on a grid whose origin is Start, 4.5 pixels in, with one-pixel grid lines
 * between cells. setColorMatrix fixes the widget's size from sizeHint and derives the cell size
 * back from that size. cellAt, paintEvent and the highlight frame all share that cell size and
 * origin. Mouse moves move the frame, leaving clears it, and a left press on a choosable cell
 * emits colorChosen.
 */
#include "window/ColorMatrixView.h"

#include "platform/foundation/Log.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvane {

using platform::Color;

namespace {

constexpr int SwatchSide = 16;

} // namespace

ColorMatrixView::ColorMatrixView(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ColorMatrixView::sizeHint() const
{
    // Before any matrix is set, the hint assumes 12 columns and 6 rows. Each side is the swatches,
    // one grid line per cell plus one, and a 4-pixel margin at each end: 12 columns give 12×16 +
    // 13 + 8 = 213.
    const int columns = int(m_columns ? m_columns : 12);
    const int rows = int(m_rows ? m_rows : 6);
    return QSize(columns * SwatchSide + columns + 1 + 8, rows * SwatchSide + rows + 1 + 8);
}

void ColorMatrixView::setColorMatrix(const ColorMatrix &matrix)
{
    if (matrix.empty()) {
        OV_LOG(QStringLiteral("Count of rows in color's matrix is zero!"));
        return;
    }
    if (matrix.front().empty()) {
        OV_LOG(QStringLiteral("Count of columns in color's matrix is zero!"));
        return;
    }
    m_matrix = matrix;
    m_rows = matrix.size();
    m_columns = matrix.front().size();
    setFixedSize(sizeHint());
    // The cell size is the widget size minus the grid lines and margins, divided per cell; right
    // after the size is fixed to sizeHint this gives back 16, e.g. (213 − 13 − 8) / 12 = 16.
    const double width = (double(this->width()) - double(m_columns + 1) - 8.0) / double(m_columns);
    const double height = (double(this->height()) - double(m_rows + 1) - 8.0) / double(m_rows);
    m_cellSize = QSizeF(width, height);
    if (width <= 0 || height <= 0)
        OV_LOG(QStringLiteral("The size of view is to small!"));
    m_highlighted = QPoint(-1, -1);
    update();
}

void ColorMatrixView::setCanChooseClearColor(bool can)
{
    m_canChooseClearColor = can;
    update();
}

std::optional<Color> ColorMatrixView::colorAt(int row, int column) const
{
    // The column is bounded both by the row's own length and by row 0's column count, so cells
    // beyond row 0's width in longer rows are never drawn or chosen.
    if (row < 0 || column < 0 || size_t(row) >= m_matrix.size() || size_t(column) >= m_matrix[size_t(row)].size()
        || uint64_t(column) >= m_columns)
        return std::nullopt;
    return m_matrix[size_t(row)][size_t(column)];
}

QPoint ColorMatrixView::cellAt(const QPointF &point) const
{
    if (!rect().contains(point.toPoint()) || m_rows == 0 || m_cellSize.width() <= 0 || m_cellSize.height() <= 0)
        return QPoint(-1, -1);
    // A linear search for the half-open band [start + k·step, start + (k+1)·step) that holds the
    // value; a point in the margin or past the last band gives −1 on that axis.
    auto index = [](double value, double start, double step, uint64_t count) {
        for (uint64_t k = 0; k < count; ++k) {
            if (start + double(k) * step <= value && value < start + double(k + 1) * step)
                return int(k);
        }
        return -1;
    };
    return QPoint(index(point.x(), Start, m_cellSize.width() + GridLineWidth, m_columns),
                  index(point.y(), Start, m_cellSize.height() + GridLineWidth, m_rows));
}

bool ColorMatrixView::isChoosable(QPoint cell) const
{
    if (cell.x() < 0 || cell.y() < 0)
        return false;
    if (cell == QPoint(0, 0) && !m_canChooseClearColor)
        return false;
    return colorAt(cell.y(), cell.x()).has_value();
}

void ColorMatrixView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint cell = cellAt(event->position());
    if (cell != m_highlighted) {
        m_highlighted = cell;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ColorMatrixView::leaveEvent(QEvent *event)
{
    m_highlighted = QPoint(-1, -1);
    update();
    QWidget::leaveEvent(event);
}

void ColorMatrixView::mousePressEvent(QMouseEvent *event)
{
    const QPoint cell = cellAt(event->position());
    m_highlighted = cell;
    if (event->button() == Qt::LeftButton && isChoosable(cell))
        emit colorChosen(*colorAt(cell.y(), cell.x()));
}

void ColorMatrixView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_rows == 0 || m_columns == 0)
        return;
    const double cw = m_cellSize.width();
    const double ch = m_cellSize.height();
    if (cw <= 0 || ch <= 0)
        return;
    const double g = GridLineWidth;
    auto cellRect = [&](uint64_t row, uint64_t column) {
        // A cell's rect begins half a grid line past its grid line, at Start + k·(cw + g) + g/2.
        return QRectF(Start + double(column) * (cw + g) + g / 2, Start + double(row) * (ch + g) + g / 2, cw, ch);
    };
    auto fillSwatch = [&](const QRectF &rect, const Color &color, double lineWidth, double inset) {
        // Any colour with alpha above zero is filled as it is; a fully transparent colour is drawn
        // as the clear swatch, white with a red bottom-left to top-right diagonal.
        if (color.alpha() > 0) {
            painter.fillRect(rect, color.toQColor());
            return;
        }
        painter.fillRect(rect, Qt::white);
        painter.setPen(QPen(Qt::red, lineWidth));
        painter.drawLine(QPointF(rect.left() + inset, rect.bottom() - inset),
                         QPointF(rect.right() - inset, rect.top() + inset));
    };
    for (uint64_t row = 0; row < m_rows; ++row) {
        for (uint64_t column = 0; column < m_columns; ++column) {
            if (const std::optional<Color> color = colorAt(int(row), int(column)))
                fillSwatch(cellRect(row, column), *color, 1.0, 0.0);
        }
    }
    painter.setPen(QPen(QColor::fromRgbF(0.25, 0.25, 0.25), g));
    for (uint64_t k = 0; k <= m_rows; ++k) {
        const double y = Start + double(k) * (ch + g);
        painter.drawLine(QPointF(Start, y), QPointF(width() - Start, y));
    }
    for (uint64_t k = 0; k <= m_columns; ++k) {
        const double x = Start + double(k) * (cw + g);
        painter.drawLine(QPointF(x, Start), QPointF(x, height() - Start));
    }
    if (!isChoosable(m_highlighted))
        return;
    const Color color = *colorAt(m_highlighted.y(), m_highlighted.x());
    // The frame reaches past the cell on each side by the grid line, the frame's line width and
    // the offset, overlapping the neighbouring cells. It is refilled with the cell's colour, and a
    // clear swatch gets a 2-pixel diagonal inset by 2.
    const double grow = g + HighlightLineWidth + HighlightOffset;
    const QRectF frame(Start + m_highlighted.x() * (cw + g) - g / 2 - HighlightLineWidth - HighlightOffset,
                       Start + m_highlighted.y() * (ch + g) - g / 2 - HighlightLineWidth - HighlightOffset,
                       cw + 2 * grow, ch + 2 * grow);
    fillSwatch(frame, color, 2.0, 2.0);
    // The frame is black when red, green and blue sum to more than 2.13, and white otherwise.
    const bool light = color.red() + color.green() + color.blue() > 2.13;
    painter.setPen(QPen(light ? Qt::black : Qt::white, HighlightLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(HighlightLineWidth / 2, HighlightLineWidth / 2, -HighlightLineWidth / 2,
                                    -HighlightLineWidth / 2));
}

} // namespace orvane
