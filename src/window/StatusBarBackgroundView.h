#pragma once
// The background of the status bar: a grey gradient from top to bottom with a
// one-point grey line along its top edge.
#include <QWidget>

namespace orvane {

class StatusBarBackgroundView : public QWidget {
    Q_OBJECT
public:
    /// The bar's height.
    static constexpr int BarHeight = 22;

    explicit StatusBarBackgroundView(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(QWidget::sizeHint().width(), BarHeight); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvane
