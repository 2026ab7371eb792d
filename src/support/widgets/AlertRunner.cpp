/*
 * Shows an Alert as a QMessageBox, waits with exec and returns the index of the clicked button in
 * the alert's list. standard hands out a single shared runner.
 */
#include "AlertRunner.h"

#include <QPointer>
#include <QPushButton>

namespace orvane {

int AlertRunner::run(QWidget *parent, const Alert &alert)
{
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setObjectName(alert.identifier);
    box->setIcon(alert.icon);
    box->setText(alert.message);
    box->setInformativeText(alert.informativeText);
    // Without a parent there is no window for window modality to block, so the box is made
    // application modal.
    box->setWindowModality(alert.applicationModal || !parent ? Qt::ApplicationModal : Qt::WindowModal);
    QList<QAbstractButton *> buttons;
    for (const QString &title : alert.buttons)
        buttons << box->addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::ActionRole);
    if (!buttons.isEmpty())
        box->setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    if (alert.escapeButton >= 0 && alert.escapeButton < buttons.size())
        box->setEscapeButton(buttons[alert.escapeButton]);
    box->exec();
    if (!box) // its parent went while it ran
        return -1;
    // A clicked button that is not in the list, or no clicked button at all, gives -1 from
    // indexOf.
    const int index = int(buttons.indexOf(box->clickedButton()));
    delete box.data();
    return index;
}

AlertRunner &AlertRunner::standard()
{
    static AlertRunner runner;
    return runner;
}

} // namespace orvane
