/*
 * Builds the Restrictions tab: three check boxes, plus a password lock with its change button.
 * Each of the three boxes is checked when its feature is not allowed, so every handler stores the
 * inverse. Turning the lock on without a stored password first runs the new-password sheet, and
 * the box goes back off if that sheet is cancelled or the password is not stored.
 * updateRestrictionsTabView reads every control back from the store.
 */
#include "RestrictionsTab.h"

#include "PasswordSheetRunner.h"
#include "PreferencesServices.h"
#include "app/SettingsController.h"
#include "platform/foundation/Localization.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvane {

using platform::localized;

// sheets is called each time a sheet is needed, so the runner is looked up at use, not held.
RestrictionsTab::RestrictionsTab(const PreferencesServices &services, std::function<PasswordSheetRunner &()> sheets,
                                 QWidget *parent)
    : QWidget(parent),
      m_services(services),
      m_sheets(std::move(sheets)),
      m_allowEditing(new QCheckBox(localized(QStringLiteral("RestrictionTextEditingNotAllowed")), this)),
      m_passwordProtection(new QCheckBox(localized(QStringLiteral("RestrictionPasswordProtection")), this)),
      m_changePassword(new QPushButton(localized(QStringLiteral("ChangePasswordButton")), this)),
      m_allowTagsPanel(new QCheckBox(localized(QStringLiteral("RestrictionTagsPanelNotAllowed")), this)),
      m_allowFormattingControls(new QCheckBox(localized(QStringLiteral("RestrictionFormattingControlsNotAllowed")), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 6);
    layout->addWidget(m_allowEditing);
    layout->addWidget(m_allowTagsPanel);
    layout->addWidget(m_allowFormattingControls);
    auto *lockRow = new QHBoxLayout;
    lockRow->addWidget(m_passwordProtection);
    lockRow->addSpacing(12);
    lockRow->addWidget(m_changePassword);
    lockRow->addStretch(1);
    layout->addSpacing(8);
    layout->addLayout(lockRow);
    layout->addStretch(1);

    connect(m_allowEditing, &QCheckBox::clicked, this, &RestrictionsTab::changeCheckBoxForAllowEditing);
    connect(m_allowTagsPanel, &QCheckBox::clicked, this, &RestrictionsTab::changeAllowTagsPanel);
    connect(m_allowFormattingControls, &QCheckBox::clicked, this, &RestrictionsTab::changeFormattingControlsAllowed);
    connect(m_passwordProtection, &QCheckBox::clicked, this, &RestrictionsTab::changeCheckBoxForPasswordProtection);
    connect(m_changePassword, &QPushButton::clicked, this, &RestrictionsTab::changePasswordDidClickedAction);
}

// The lock counts as on only when protection is enabled and a password exists; an enabled flag
// without a password reads as off.
bool RestrictionsTab::isLockOn(const PreferencesServices &services)
{
    SettingsController &settings = *services.settings;
    return settings.isPasswordProtectionEnabled() && settings.hasPreferencesPassword();
}

void RestrictionsTab::updateRestrictionsTabView()
{
    SettingsController &settings = *m_services.settings;
    const bool hasPassword = settings.hasPreferencesPassword();
    const bool lockOn = settings.isPasswordProtectionEnabled() && hasPassword;
    // The box labels are worded as prohibitions, so each box is checked when its setting is not
    // allowed.
    m_allowEditing->setChecked(!settings.isTextEditingAllowed());
    m_passwordProtection->setChecked(lockOn);
    // The change-password button is visible whenever a password exists, but clickable only while
    // the lock is on.
    m_changePassword->setVisible(hasPassword);
    m_changePassword->setEnabled(lockOn);
    m_allowTagsPanel->setChecked(!settings.isTagsPanelAllowed());
    m_allowFormattingControls->setChecked(!settings.isFormattingControlsAllowed());
}

void RestrictionsTab::changeCheckBoxForAllowEditing()
{
    m_services.settings->setIsTextEditingAllowed(!m_allowEditing->isChecked());
}

void RestrictionsTab::changeAllowTagsPanel()
{
    m_services.settings->setTagsPanelAllowed(!m_allowTagsPanel->isChecked());
}

void RestrictionsTab::changeFormattingControlsAllowed()
{
    m_services.settings->setFormattingControlsAllowed(!m_allowFormattingControls->isChecked());
}

void RestrictionsTab::changeCheckBoxForPasswordProtection()
{
    SettingsController &settings = *m_services.settings;
    const bool wantsLock = m_passwordProtection->isChecked();
    bool lockOn = wantsLock;
    // Only turning the lock on with no password runs the sheet. Turning it off, or on when a
    // password is already stored, goes straight to the store.
    if (!settings.hasPreferencesPassword() && wantsLock) {
        SecretText password = m_sheets().runNewPasswordSheet(window());
        // An empty result, as from a cancelled sheet, or a password the store refuses, unchecks
        // the box with its signals blocked and leaves the lock off.
        if (!password.isEmpty() && settings.setPreferencesPassword(password.text())) {
            m_changePassword->show();
        } else {
            const QSignalBlocker blocker(m_passwordProtection);
            m_passwordProtection->setChecked(false);
            lockOn = false;
        }
    }
    // If the store refuses the new state, both the box and the button follow the stored state. For
    // example, a refused attempt to turn the lock off leaves the box checked and the button
    // enabled.
    if (!settings.setIsPasswordProtectionEnabled(lockOn)) {
        // Not stored: the box shows the lock as it is.
        lockOn = settings.isPasswordProtectionEnabled();
        const QSignalBlocker blocker(m_passwordProtection);
        m_passwordProtection->setChecked(lockOn);
    }
    m_changePassword->setEnabled(lockOn);
}

void RestrictionsTab::changePasswordDidClickedAction()
{
    SettingsController &settings = *m_services.settings;
    // The sheet gets a checker that tests candidates against the stored password, plus the
    // support-contact action. An empty result means the sheet was cancelled, and nothing is
    // stored.
    SecretText password = m_sheets().runChangePasswordSheet(
        window(), [&settings](const QString &candidate) { return settings.checkPreferencesPassword(candidate); },
        m_services.showContactSupport);
    if (!password.isEmpty())
        settings.setPreferencesPassword(password.text());
}

} // namespace orvane
