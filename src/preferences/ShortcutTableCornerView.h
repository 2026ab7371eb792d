#pragma once
// The corner of the shortcuts table above its vertical scroll bar, drawn to match
// the header: a line above, a line below, a line on the right, the body between.
#include <QColor>
#include <QWidget>

namespace orvane {

class ShortcutTableCornerView : public QWidget {
    Q_OBJECT
public:
    ShortcutTableCornerView(QColor borderBackgroundColor, QColor bodyColor, QWidget *parent = nullptr);

    QColor borderBackgroundColor() const { return m_borderBackgroundColor; }
    QColor bodyColor() const { return m_bodyColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_borderBackgroundColor;
    QColor m_bodyColor;
};

} // namespace orvane
