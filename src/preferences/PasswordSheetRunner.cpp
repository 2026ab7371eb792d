#include "PasswordSheetRunner.h"

#include "ChangePasswordWindowController.h"
#include "EnterAndVerifyPasswordWindowController.h"

#include <memory>

namespace orvane {

SecretText PasswordSheetRunner::runNewPasswordSheet(QWidget *parent)
{
    auto sheet = std::make_unique<EnterAndVerifyPasswordWindowController>(parent);
    return sheet->runModalWithParentWindow(parent);
}

EnterPasswordWindowController::Result
PasswordSheetRunner::runUnlockSheet(QWidget *parent, Verifier verifier, const InstallationSettings &installation,
                                    HelpHandler showHelp)
{
    auto sheet = std::make_unique<EnterPasswordWindowController>(parent);
    sheet->setShowHelp(std::move(showHelp));
    return sheet->runModalWithParentWindow(parent, std::move(verifier), installation);
}

SecretText PasswordSheetRunner::runChangePasswordSheet(QWidget *parent, Verifier verifier,
                                                       std::function<void()> showContactSupport)
{
    auto sheet = std::make_unique<ChangePasswordWindowController>(parent);
    sheet->setShowContactSupport(std::move(showContactSupport));
    return sheet->runModalWithParentWindow(parent, std::move(verifier));
}

} // namespace orvane
