#pragma once
// The insert-and-replace-tags palette as the engine and the document windows see
// it; the palette window itself lives in the window layer and registers a factory.
namespace orvane {

class FindReplacePalette {
public:
    virtual ~FindReplacePalette() = default;
    /// Places the palette where it was last (inside the screen) and shows it.
    virtual void showWindow() = 0;
    /// Refreshes placeholders, hint and the replace button.
    virtual void updatePanelUI() = 0;
    /// The palette's window is made and visible.
    virtual bool isPanelVisible() const = 0;
};

} // namespace orvane
