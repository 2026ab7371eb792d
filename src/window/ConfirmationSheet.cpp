/*
 * Builds a warning box titled with the application's name, parented to the top-level window of
 * `window`, and opens it without blocking. The answer arrives through the box's finished signal.
 */
#include "window/ConfirmationSheet.h"

#include "platform/foundation/Localization.h"

#include <QMessageBox>
#include <QPushButton>

namespace orvane {

using platform::localized;

QMessageBox *ConfirmationSheet::begin(QWidget *window, const QString &titleKey, const QString &messageKey,
                                      const QObject *context, std::function<void(int returnCode)> ended)
{
    auto *box = new QMessageBox(QMessageBox::Warning, localized(QStringLiteral("ApplicationName")),
                                localized(titleKey), QMessageBox::NoButton, window ? window->window() : nullptr);
    box->setObjectName(titleKey);
    box->setInformativeText(localized(messageKey));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Without a window the box has no parent and blocks the whole application instead of a single
    // window.
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QPushButton *ok = box->addButton(localized(QStringLiteral("OKButtonTitle")), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(localized(QStringLiteral("CancelButtonTitle")), QMessageBox::RejectRole);
    ok->setObjectName(QStringLiteral("okButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    box->setDefaultButton(ok);
    box->setEscapeButton(cancel);
    // The code depends on which button was clicked, not on the dialog's result, so anything but
    // OK, Escape included, gives CancelReturn. Using `context` as the connection's context drops
    // the callback once it is destroyed.
    QObject::connect(box, &QMessageBox::finished, context, [box, ok, ended = std::move(ended)] {
        if (ended)
            ended(box->clickedButton() == ok ? DefaultReturn : CancelReturn);
    });
    box->open();
    return box;
}

} // namespace orvane
