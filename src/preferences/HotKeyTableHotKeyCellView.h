#pragma once
// The shortcut cell of a shortcuts table row: the recording control, and for a
// command without shortcut a placeholder text (row not selected) or an add
// button (row selected) in its place.
#include <QWidget>

class QLabel;
class QPushButton;

namespace orvane {

namespace platform {
class ShortcutRecorder;
}

class HotKeyTableHotKeyCellView : public QWidget {
    Q_OBJECT
public:
    explicit HotKeyTableHotKeyCellView(QWidget *parent = nullptr);

    platform::ShortcutRecorder *recorderControl() const { return m_recorder; }
    QPushButton *addShortcutButton() const { return m_addShortcut; }
    QLabel *textField() const { return m_text; }

    /// The row's selection changed (true: selected, the dark style).
    void setBackgroundStyle(bool selected);
    bool isSelectedStyle() const { return m_selected; }
    /// Shows the control and starts recording in it, its delegate detached meanwhile.
    void onAddShortcut();
    /// Shows the control, the placeholder or the add button by the value and the style.
    void updateVisibility();

private:
    platform::ShortcutRecorder *m_recorder;
    QLabel *m_text;
    QPushButton *m_addShortcut;
    bool m_selected = false;
};

} // namespace orvane
