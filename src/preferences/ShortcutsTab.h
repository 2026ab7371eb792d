#pragma once
// The Shortcuts tab: one row per command that can have a global shortcut, with
// a box that makes it active, a recording control and the command's name. Every
// change is stored at once with SettingsController::setHotKey; a button restores
// all shortcuts to the defaults after a confirmation.
//
// The recording controls ask this tab whether a combination is taken (it is when
// any stored entry has it, inactive ones and the control's own row included) and
// tell it their changes. Delete or Forward Delete while recording restores the
// row's default shortcut. Programmatic starts and ends of recording are made
// with the control's delegate detached, so that only the user's actions count.
//
// A row whose shortcut the desktop refused (no global shortcuts on Wayland, or
// another program holds the combination) says so beside its command.
#include "platform/appkit/ShortcutRecorderDelegate.h"

#include <QVariantMap>
#include <QWidget>

#include <functional>

class QPushButton;
class QTableWidget;

namespace orvane {

namespace platform {
class ShortcutRecorder;
}

struct PreferencesServices;
class HotKeyTableActiveCellView;
class HotKeyTableHotKeyCellView;

class ShortcutsTab : public QWidget, public platform::ShortcutRecorderDelegate {
    Q_OBJECT
public:
    enum Column { ActiveColumn = 0, HotKeyColumn = 1, FunctionColumn = 2 };
    static inline const QString ActiveColumnIdentifier = QStringLiteral("HotkeysColumnActive");
    static inline const QString HotKeyColumnIdentifier = QStringLiteral("HotkeysColumnHotkey");
    static inline const QString FunctionColumnIdentifier = QStringLiteral("HotkeysColumnFunction");

    /// `refreshShownTab` refreshes the window's shown tab after restoring all.
    ShortcutsTab(const PreferencesServices &services, std::function<void()> refreshShownTab,
                 QWidget *parent = nullptr);

    ~ShortcutsTab() override;

    QTableWidget *hotKeysTableView() const { return m_table; }
    QPushButton *restoreDefaultsButton() const { return m_restoreDefaults; }
    HotKeyTableActiveCellView *activeCell(int row) const;
    HotKeyTableHotKeyCellView *hotKeyCell(int row) const;
    platform::ShortcutRecorder *recorderAtRow(int row) const;
    /// The row of a recording control; -1 for one outside the table.
    int rowForRecorder(const platform::ShortcutRecorder *recorder) const;

    /// Reloads the table from the stored entries.
    void updateHotKeysTabView();
    /// Shows the stored entry of a row again in its three columns.
    void reloadRow(int row);
    /// Marks the row's command with a warning and the reason when its shortcut
    /// does not work (hotKeyAvailabilityMessage); clears the mark otherwise.
    void updateAvailability(int row);
    /// The note of a row shown by updateAvailability; empty when none.
    QString availabilityMessage(int row) const;
    /// The Active box of a row was clicked.
    void changeActiveStateInHotkeyViewAction(int row);
    /// Asks for confirmation in a sheet, then restores every shortcut.
    void restoreShortcutsToDefaultsButtonAction();
    void restoreAllToDefaultsSheetDidEnd(bool confirmed);
    /// The window leaves the tab: the controls lose their delegate and a
    /// recording one stops.
    void releaseRecorders();

    // Answers to the recording controls.
    bool shortcutRecorderIsKeyCodeTaken(platform::ShortcutRecorder *recorder, int keyCode, quint64 modifierFlags,
                                        QString *reason) override;
    void shortcutRecorderKeyComboDidChange(platform::ShortcutRecorder *recorder, int keyCode,
                                           quint64 modifierFlags) override;
    void shortcutRecorderDidEndRecording(platform::ShortcutRecorder *recorder, int endingKeyCode) override;
    void shortcutRecorderDidClick(platform::ShortcutRecorder *recorder) override;
    std::pair<int, quint64> shortcutRecorderDefaultKeyCombo(platform::ShortcutRecorder *recorder) override;

private:
    QVariantList storedEntries() const;
    QVariantMap entryAtRow(int row) const;
    /// The HotKey of the row's default entry; invalid when it has none.
    QVariant defaultHotKeyForRow(int row) const;
    void ensureRowWidgets(int row);
    void endRecordingQuietly(platform::ShortcutRecorder *recorder);
    void selectionDidChange();
    void updateBackgroundStyles();

    const PreferencesServices &m_services;
    std::function<void()> m_refreshShownTab;
    QTableWidget *m_table;
    QPushButton *m_restoreDefaults;
};

} // namespace orvane
