#pragma once
// The matrix of colour swatches in the colour chooser of the formatting bar's
// wells: a grid of cells, the one under the mouse framed, a click choosing its
// colour. The cell at row 0, column 0 is the clear colour (no colour), drawn
// white with a red diagonal, and can be chosen only when the well allows it.
// Rows shorter than row 0 leave their missing cells empty; empty cells are never
// chosen.
#include "platform/foundation/Color.h"

#include <QPoint>
#include <QSizeF>
#include <QWidget>

#include <optional>
#include <vector>

namespace orvane {

/// Rows of colours; a cell that is not a colour is none.
using ColorMatrix = std::vector<std::vector<std::optional<platform::Color>>>;

class ColorMatrixView : public QWidget {
    Q_OBJECT
public:
    explicit ColorMatrixView(QWidget *parent = nullptr);

    /// Takes the matrix (rows, and columns as long as row 0); an empty matrix or a
    /// view too small for it is logged and leaves the view empty.
    void setColorMatrix(const ColorMatrix &matrix);
    const ColorMatrix &colorMatrix() const { return m_matrix; }
    uint64_t rowElementCount() const { return m_rows; }
    uint64_t colElementCount() const { return m_columns; }
    QSizeF cellSize() const { return m_cellSize; }

    bool canChooseClearColor() const { return m_canChooseClearColor; }
    void setCanChooseClearColor(bool can);

    /// (column, row) of the framed cell; (-1, -1) for none.
    QPoint highlightedCell() const { return m_highlighted; }
    /// The colour of a cell; none outside the matrix or for an empty cell.
    std::optional<platform::Color> colorAt(int row, int column) const;
    /// The cell under a point of the view; (-1, -1) outside every cell.
    QPoint cellAt(const QPointF &point) const;

    QSize sizeHint() const override;

signals:
    void colorChosen(const platform::Color &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool isChoosable(QPoint cell) const;

    ColorMatrix m_matrix;
    uint64_t m_rows = 0;
    uint64_t m_columns = 0;
    QSizeF m_cellSize;
    QPoint m_highlighted{-1, -1};
    bool m_canChooseClearColor = true;
    static constexpr double Start = 4.5;
    static constexpr double GridLineWidth = 1.0;
    static constexpr double HighlightLineWidth = 2.0;
    static constexpr double HighlightOffset = 2.0;
};

} // namespace orvane
