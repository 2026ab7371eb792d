#pragma once
// A view that fills its bounds with a colour, the top and the bottom corners each
// rounded with cornerRadius or square (both rounded at creation). Without a fill
// colour it draws nothing.
#include <QColor>
#include <QWidget>
#include <optional>

namespace orvane {

class OVCornerView : public QWidget {
    Q_OBJECT
public:
    explicit OVCornerView(QWidget *parent = nullptr);

    const std::optional<QColor> &fillColor() const { return m_fillColor; }
    /// Redraws when the colour differs.
    void setFillColor(const std::optional<QColor> &color);
    double cornerRadius() const { return m_cornerRadius; }
    /// Takes effect at the next drawing.
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    bool drawsTopCorners() const { return m_drawsTopCorners; }
    void setDrawsTopCorners(bool draws);
    bool drawsBottomCorners() const { return m_drawsBottomCorners; }
    void setDrawsBottomCorners(bool draws);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_fillColor;
    double m_cornerRadius = 0;
    bool m_drawsTopCorners = true;
    bool m_drawsBottomCorners = true;
};

} // namespace orvane
