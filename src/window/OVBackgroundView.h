#pragma once
// A view that fills its bounds with a background colour (none: draws nothing).
#include <QColor>
#include <QWidget>
#include <optional>

namespace orvane {

class OVBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit OVBackgroundView(QWidget *parent = nullptr);

    const std::optional<QColor> &backgroundColor() const { return m_backgroundColor; }
    /// Redraws when the colour differs.
    void setBackgroundColor(const std::optional<QColor> &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_backgroundColor;
};

} // namespace orvane
