#pragma once
// The pop-up button of the formatting bar, drawn from the bar's own artwork: a
// three-part background for the normal, pressed (menu open) and disabled states,
// the arrow at the right and the title in white with a soft shadow (grey without
// shadow when disabled), truncated before the arrow. Behaviour is the combo box's.
#include <QComboBox>
#include <QImage>

namespace orvane {

class TextEditToolbarPopupButton : public QComboBox {
    Q_OBJECT
public:
    explicit TextEditToolbarPopupButton(QWidget *parent = nullptr);

    /// Shown instead of the item's icon while the button is disabled.
    void setImageForDisabledState(const QImage &image) { m_imageForDisabledState = image; update(); }
    const QImage &imageForDisabledState() const { return m_imageForDisabledState; }

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_imageForDisabledState;
    bool m_pressed = false;
};

} // namespace orvane
