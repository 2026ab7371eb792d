/*
 * Each run creates a fresh controller owned by parent, runs it modally, then deletes it and
 * returns the answer taken from the run. The QPointer tracks the sheet, so if destroying parent
 * took the sheet along during the modal loop, the deletion does nothing.
 */
#include "PasswordSheetRunner.h"

#include "ChangePasswordWindowController.h"
#include "EnterAndVerifyPasswordWindowController.h"

#include <QPointer>

namespace orvane {

namespace {

/// Deletes a sheet after its run, unless its window went first (and took it along).
template <class Sheet>
void release(const QPointer<Sheet> &sheet)
{
    // data() is null once the sheet is gone, and deleting null does nothing.
    delete sheet.data();
}

} // namespace

SecretText PasswordSheetRunner::runNewPasswordSheet(QWidget *parent)
{
    QPointer sheet(new EnterAndVerifyPasswordWindowController(parent));
    // The answer is held in a local before release deletes the sheet.
    SecretText password = sheet->runModalWithParentWindow(parent);
    release(sheet);
    return password;
}

EnterPasswordWindowController::Result
PasswordSheetRunner::runUnlockSheet(QWidget *parent, Verifier verifier, const InstallationSettings &installation,
                                    HelpHandler showHelp)
{
    QPointer sheet(new EnterPasswordWindowController(parent));
    sheet->setShowHelp(std::move(showHelp));
    const EnterPasswordWindowController::Result result =
        sheet->runModalWithParentWindow(parent, std::move(verifier), installation);
    release(sheet);
    return result;
}

SecretText PasswordSheetRunner::runChangePasswordSheet(QWidget *parent, Verifier verifier,
                                                       std::function<void()> showContactSupport)
{
    QPointer sheet(new ChangePasswordWindowController(parent));
    sheet->setShowContactSupport(std::move(showContactSupport));
    SecretText password = sheet->runModalWithParentWindow(parent, std::move(verifier));
    release(sheet);
    return password;
}

} // namespace orvane
