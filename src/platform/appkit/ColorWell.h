#pragma once
// A colour well: a button that shows a colour. Clicking it activates it: it
// becomes the client of the shared colour panel (SharedPanels), which shows its
// colour and from then on sets it; activating another well, or deactivate(),
// ends that. colorChanged is emitted for changes made in the panel only.
#include <QColor>
#include <QToolButton>

namespace orvane::platform {

class ColorWell : public QToolButton {
    Q_OBJECT
public:
    explicit ColorWell(QWidget *parent = nullptr);
    ~ColorWell() override;

    QColor color() const { return m_color; }
    /// Sets the colour without emitting colorChanged (the panel follows while active).
    void setColor(const QColor &color);

    bool isActive() const;
    /// Makes the well the colour panel's client and shows the panel.
    void activate();
    void deactivate();

    QSize sizeHint() const override;

signals:
    /// The user chose a colour in the panel for this well.
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_color = Qt::white;
};

} // namespace orvane::platform
