#pragma once
// How the preferences window runs the three password sheets: each call creates a
// new sheet controller, runs it modally on `parent` and returns its answer. Tests
// replace the runner with scripted answers.
#include "EnterPasswordWindowController.h"
#include "PasswordSheet.h"
#include "SecretText.h"

#include <functional>

namespace orvane {

class PasswordSheetRunner {
public:
    using Verifier = PasswordSheet::Verifier;
    using HelpHandler = std::function<void(const QString &book, const QString &anchor)>;

    virtual ~PasswordSheetRunner() = default;

    /// The new-password sheet: the password, or empty after cancel.
    virtual SecretText runNewPasswordSheet(QWidget *parent);
    /// The unlock prompt.
    virtual EnterPasswordWindowController::Result runUnlockSheet(QWidget *parent, Verifier verifier,
                                                                 const InstallationSettings &installation,
                                                                 HelpHandler showHelp);
    /// The change-password sheet: the new password, or empty after cancel.
    virtual SecretText runChangePasswordSheet(QWidget *parent, Verifier verifier,
                                              std::function<void()> showContactSupport);
};

} // namespace orvane
