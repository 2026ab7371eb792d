/*
 * Builds three message boxes on one helper, labels their buttons with localized strings and gives
 * them object names. Each box opens without blocking. When it finishes, the clicked button becomes
 * the callback's answer. Each box deletes itself on close, and the callback connection uses the
 * box as its context, so the connection ends with the box. The box is returned so callers can
 * reach it while it is open.
 */
#include "DocumentAlerts.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"

#include <QMessageBox>
#include <QPushButton>

namespace orvane::platform {

namespace {

/// An alert that goes away when answered: window-modal over `window`, else
/// application-modal.
QMessageBox *makeAlert(QWidget *window, QMessageBox::Icon icon, const QString &text, const QString &informative)
{
    // Titled with the localized application name and parented to the top-level window of `window`,
    // so a child widget can be passed too. Buttons are added by each caller.
    auto *box = new QMessageBox(icon, localized(QStringLiteral("ApplicationName")), text, QMessageBox::NoButton,
                                window ? window->window() : nullptr);
    box->setInformativeText(informative);
    // The box frees itself once closed; a returned pointer must not be used after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // With a parent, only that window is blocked; without one, the whole application is.
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

} // namespace

QMessageBox *DocumentAlerts::askToSaveChanges(QWidget *window, const QString &documentName,
                                              std::function<void(CloseAnswer)> answer)
{
    QMessageBox *box =
        makeAlert(window, QMessageBox::Warning,
                  formatString(localized(QStringLiteral("SaveChangesAlertTitle")), {documentName}),
                  localized(QStringLiteral("SaveChangesAlertMessage")));
    QPushButton *save = box->addButton(localized(QStringLiteral("SaveButtonTitle")), QMessageBox::AcceptRole);
    QPushButton *dontSave =
        box->addButton(localized(QStringLiteral("DontSaveButtonTitle")), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(localized(QStringLiteral("CancelButtonTitle")), QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("saveButton"));
    dontSave->setObjectName(QStringLiteral("dontSaveButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Return chooses Save and Escape chooses Cancel.
    box->setDefaultButton(save);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::finished, box, [box, save, dontSave, answer = std::move(answer)] {
        const QAbstractButton *clicked = box->clickedButton();
        // Any button other than Save or Don't Save, or no button at all, maps to Cancel.
        const CloseAnswer result = clicked == save       ? CloseAnswer::Save
                                   : clicked == dontSave ? CloseAnswer::DontSave
                                                         : CloseAnswer::Cancel;
        if (answer)
            answer(result);
    });
    // open() returns at once; the answer arrives through finished.
    box->open();
    return box;
}

QMessageBox *DocumentAlerts::confirmRevert(QWidget *window, const QString &documentName,
                                           std::function<void(bool revert)> answer)
{
    QMessageBox *box = makeAlert(window, QMessageBox::Warning,
                                 formatString(localized(QStringLiteral("RevertAlertTitle")), {documentName}),
                                 localized(QStringLiteral("RevertAlertMessage")));
    QPushButton *revert = box->addButton(localized(QStringLiteral("RevertButtonTitle")), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(localized(QStringLiteral("CancelButtonTitle")), QMessageBox::RejectRole);
    revert->setObjectName(QStringLiteral("revertButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    box->setDefaultButton(revert);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::finished, box, [box, revert, answer = std::move(answer)] {
        if (answer)
            answer(box->clickedButton() == revert);
    });
    box->open();
    return box;
}

QMessageBox *DocumentAlerts::presentError(QWidget *window, const Error &error, std::function<void()> done)
{
    // The error's description is the main text and its failureReason is the informative text.
    QMessageBox *box = makeAlert(window, QMessageBox::Critical, error.description, error.failureReason);
    QPushButton *ok = box->addButton(localized(QStringLiteral("OKButtonTitle")), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    box->setDefaultButton(ok);
    // OK is both the default and the escape button, so Return and Escape both dismiss the alert.
    box->setEscapeButton(ok);
    box->setObjectName(QStringLiteral("errorAlert"));
    // done runs however the box finished.
    QObject::connect(box, &QMessageBox::finished, box, [done = std::move(done)] {
        if (done)
            done();
    });
    box->open();
    return box;
}

} // namespace orvane::platform
