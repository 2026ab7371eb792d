#pragma once
// The background of the tags side panel. While the panel lies outside the window's
// content, wholly or in part (it slides in and out), accessibility clients see no
// children in it, so they do not read out controls that are not on screen.
#include "window/OVBackgroundView.h"

namespace orvane {

class TagsPanelView : public OVBackgroundView {
    Q_OBJECT
public:
    explicit TagsPanelView(QWidget *parent = nullptr);

    /// True when the window's content holds the panel's frame wholly.
    bool exposesAccessibilityChildren() const;
};

} // namespace orvane
