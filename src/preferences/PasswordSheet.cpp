/*
 * The base of the password dialogs: it owns the confirm and cancel buttons and the password fields
 * that subclasses add, lays them out, and runs the dialog window-modally on a given parent. A run
 * goes through prepareSheet (reset, wipe, validate, attach) and then exec. Confirm or cancel ends
 * it through done, and the finished signal leads to sheetDidEnd, which clears the running flag,
 * wipes the fields and hides. m_running gates validation, confirmation and done, so none of them
 * acts outside a run.
 */
#include "PasswordSheet.h"

#include "SecretText.h"
#include "platform/foundation/Localization.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

using platform::localized;

PasswordSheet::PasswordSheet(QWidget *parent)
    : QDialog(parent),
      m_confirmButton(new QPushButton(localized(QStringLiteral("PasswordSheetConfirm")), this)),
      m_cancelButton(new QPushButton(localized(QStringLiteral("Cancel")), this))
{
    setWindowModality(Qt::WindowModal);
    // Return is handled by the fields (only while confirm is enabled), never by a default button.
    for (QPushButton *button : {m_confirmButton, m_cancelButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Confirm runs only while the subclass's rule has the button enabled.
    connect(m_confirmButton, &QPushButton::clicked, this, [this] {
        if (m_confirmButton->isEnabled())
            confirm();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &PasswordSheet::cancel);
    connect(this, &QDialog::finished, this, &PasswordSheet::sheetDidEnd);
}

PasswordSheet::~PasswordSheet()
{
    for (QLineEdit *field : m_fields)
        wipeField(field);
}

QLineEdit *PasswordSheet::addPasswordField()
{
    auto *field = new QLineEdit(this);
    field->setEchoMode(QLineEdit::Password);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->setMinimumWidth(220);
    // Edits outside a run, such as the wiping in prepareSheet, do not revalidate.
    connect(field, &QLineEdit::textChanged, this, [this] {
        if (m_running)
            validateConfirmButton();
    });
    connect(field, &QLineEdit::returnPressed, this, &PasswordSheet::tryConfirmTextFieldAction);
    m_fields << field;
    return field;
}

void PasswordSheet::buildLayout(QWidget *top, const QList<QPair<QString, QWidget *>> &rows, QWidget *help)
{
    auto *layout = new QVBoxLayout(this);
    if (top)
        layout->addWidget(top);
    auto *form = new QFormLayout;
    // A row with an empty label puts its widget across the whole form row.
    for (const auto &[label, widget] : rows) {
        if (label.isEmpty())
            form->addRow(widget);
        else
            form->addRow(label, widget);
    }
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    if (help)
        buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_confirmButton);
    layout->addLayout(buttons);
    // The dialog keeps the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PasswordSheet::prepareSheet(QWidget *parent)
{
    resetForRun();
    for (QLineEdit *field : m_fields)
        wipeField(field);
    // The flag is set only after the wipe, so the wipe triggers no validation. The next call
    // validates the empty fields once.
    m_running = true;
    validateConfirmButton();
    if (parent) {
        // A sheet already on the parent is ended first.
        const QList<QDialog *> sheets = parent->findChildren<QDialog *>(Qt::FindDirectChildrenOnly);
        for (QDialog *sheet : sheets) {
            // Only visible modal dialogs that are direct children of parent are rejected; this
            // sheet itself is skipped.
            if (sheet != this && sheet->isVisible() && sheet->windowModality() != Qt::NonModal)
                sheet->reject();
        }
        if (parentWidget() != parent)
            setParent(parent, windowFlags() | Qt::Dialog);
    }
    setWindowModality(Qt::WindowModal);
    if (!m_fields.isEmpty())
        m_fields.first()->setFocus(Qt::OtherFocusReason);
}

bool PasswordSheet::runSheet(QWidget *parent)
{
    prepareSheet(parent);
    if (!m_fields.isEmpty())
        m_fields.first()->setFocus(Qt::OtherFocusReason);
    // exec can outlive the sheet if its parent window is destroyed during the loop. The guard
    // turns that case into a false return.
    const QPointer<PasswordSheet> self(this);
    exec();
    return !self.isNull();
}

void PasswordSheet::stopModal()
{
    if (m_running)
        done(QDialog::Accepted);
}

void PasswordSheet::cancel()
{
    resetForRun();
    // resetForRun runs even outside a run, but done is only called while running.
    if (m_running)
        done(QDialog::Rejected);
}

// Escape and closing the window reach reject, which is routed through cancel.
void PasswordSheet::reject()
{
    cancel();
}

void PasswordSheet::tryConfirmTextFieldAction()
{
    if (m_running && m_confirmButton->isEnabled())
        confirm();
}

void PasswordSheet::sheetDidEnd()
{
    m_running = false;
    for (QLineEdit *field : m_fields)
        wipeField(field);
    hide();
}

} // namespace orvane
