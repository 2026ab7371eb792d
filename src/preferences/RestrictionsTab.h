#pragma once
// The Restrictions tab: three restrictions of the document windows (each box the
// inverse of an "allowed" setting) and the password lock of the preferences,
// switched on with a new password and changed with the old one.
//
// The lock counts as on only when the flag is set and a password is stored, so
// the box never shows a lock that would not be checked.
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;

namespace orvane {

struct PreferencesServices;
class PasswordSheetRunner;

class RestrictionsTab : public QWidget {
    Q_OBJECT
public:
    /// `sheets` gives the runner of the password sheets at each use.
    RestrictionsTab(const PreferencesServices &services, std::function<PasswordSheetRunner &()> sheets,
                    QWidget *parent = nullptr);

    QCheckBox *allowEditingCheckBoxButton() const { return m_allowEditing; }
    QCheckBox *passwordProtectionCheckBoxButton() const { return m_passwordProtection; }
    QPushButton *changePasswordButton() const { return m_changePassword; }
    QCheckBox *allowTagsPanelButton() const { return m_allowTagsPanel; }
    QCheckBox *allowFormattingControlsButton() const { return m_allowFormattingControls; }

    /// Whether the lock is effectively on: the flag, and a stored password.
    static bool isLockOn(const PreferencesServices &services);

    void updateRestrictionsTabView();
    void changeCheckBoxForAllowEditing();
    void changeAllowTagsPanel();
    void changeFormattingControlsAllowed();
    void changeCheckBoxForPasswordProtection();
    void changePasswordDidClickedAction();

private:
    const PreferencesServices &m_services;
    std::function<PasswordSheetRunner &()> m_sheets;
    QCheckBox *m_allowEditing;
    QCheckBox *m_passwordProtection;
    QPushButton *m_changePassword;
    QCheckBox *m_allowTagsPanel;
    QCheckBox *m_allowFormattingControls;
};

} // namespace orvane
