#pragma once
// The document window's view of its tags side panel, which is built above the
// window's layer and plugged in through MainWindowController::setTagsPanelFactory.
class QWidget;

namespace orvane {

class TagsSidePanel {
public:
    virtual ~TagsSidePanel() = default;

    /// The panel's view; the window's layout owns it, and the panel goes with it.
    virtual QWidget *view() const = 0;
    /// The active languages changed: the language group is built again.
    virtual void updateLanguageSet() = 0;
    /// Closes the custom tag creator when it is open.
    virtual void closeVisiblePopovers() = 0;
    /// The tags check box: on (1) while the document's tags are switched off.
    virtual void setTagsEnabledButtonState(int state) = 0;
};

} // namespace orvane
