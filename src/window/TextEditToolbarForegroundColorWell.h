#pragma once
// The text colour well of the formatting bar: black at first, and it cannot
// choose the clear colour.
#include "window/TextEditToolbarColorWell.h"

namespace orvane {

class TextEditToolbarForegroundColorWell : public TextEditToolbarColorWell {
    Q_OBJECT
public:
    explicit TextEditToolbarForegroundColorWell(QWidget *parent = nullptr) : TextEditToolbarColorWell(parent)
    {
        setPlatformColor(platform::Color::sharedBlack());
    }
    bool canChooseClearColor() const override { return false; }
};

} // namespace orvane
