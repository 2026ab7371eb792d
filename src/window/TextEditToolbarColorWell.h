#pragma once
// A colour well of the formatting bar. A click opens the colour chooser; the
// colour chosen there, or in the shared colour panel bound to the well, becomes
// the well's colour and is reported with colorAction. The well can show that the
// selection holds several colours (multiple-colours mode). While the editor
// updates the colour panel itself it sets doIgnoreChanges, so that the update
// neither changes the well nor comes back as a change of the text.
#include "platform/appkit/ColorWell.h"
#include "platform/foundation/Color.h"

#include <optional>

namespace orvane::platform {
class Popover;
}

namespace orvane {

class TextEditToolbarColorWell : public platform::ColorWell {
    Q_OBJECT
public:
    explicit TextEditToolbarColorWell(QWidget *parent = nullptr);

    /// The well's colour; none when the well has none.
    const std::optional<platform::Color> &platformColor() const { return m_platformColor; }
    /// Ignored while doIgnoreChanges; otherwise ends multiple-colours mode.
    void setPlatformColor(const std::optional<platform::Color> &color);

    bool isMultipleColorsMode() const { return m_multipleColorsMode; }
    void setIsMultipleColorsMode(bool on);
    bool doIgnoreChanges() const { return m_doIgnoreChanges; }
    void setDoIgnoreChanges(bool on) { m_doIgnoreChanges = on; }
    /// Whether the clear colour (no colour) may be chosen.
    virtual bool canChooseClearColor() const { return true; }

    /// The colour chooser's popover, shared by every well (made on first request).
    static platform::Popover *popover();
    /// Opens the colour chooser for this well (only when enabled).
    void showPopover();
    /// The chooser chose `color`: the well takes it and reports it.
    void colorSelectionDidChooseColor(const platform::Color &color);
    /// The chooser asked for the colour panel: it is bound to this well.
    void colorPanelDidChoose();

    QSize sizeHint() const override;

signals:
    /// The user chose a colour for this well.
    void colorAction();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    /// Whether the sample letter "a" is drawn over the colour (the background well).
    virtual bool drawsSampleLetter() const { return false; }
    virtual QColor sampleLetterColor() const { return Qt::black; }

private:
    std::optional<platform::Color> m_platformColor;
    bool m_multipleColorsMode = false;
    bool m_doIgnoreChanges = false;
};

} // namespace orvane
