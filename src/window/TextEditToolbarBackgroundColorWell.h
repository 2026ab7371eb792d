#pragma once
// The text background colour well of the formatting bar: clear at first, and it
// shows a sample letter in the selection's text colour over its colour.
#include "window/TextEditToolbarColorWell.h"

namespace orvane {

class TextEditToolbarBackgroundColorWell : public TextEditToolbarColorWell {
    Q_OBJECT
public:
    explicit TextEditToolbarBackgroundColorWell(QWidget *parent = nullptr) : TextEditToolbarColorWell(parent)
    {
        setPlatformColor(platform::Color::clear());
    }
    /// The colour of the sample letter; the clear colour hides it.
    void setTextForegroundColor(const platform::Color &color)
    {
        m_letterColor = color;
        update();
    }
    const platform::Color &textForegroundColor() const { return m_letterColor; }

protected:
    bool drawsSampleLetter() const override { return true; }
    QColor sampleLetterColor() const override { return m_letterColor.toQColor(); }

private:
    platform::Color m_letterColor = platform::Color::white(0.0);
};

} // namespace orvane
