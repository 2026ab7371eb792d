/*
 * An item delegate whose editor is a PronunciationTextField wired to the field delegate and its
 * cell. It does not write into the model: setModelData passes the row, column and text to the edit
 * handler. editorEvent records the last mouse click and its cell, and a key press forgets it, so
 * createEditor can tell the field where a click started editing. endEditing uses the remembered
 * editor to commit and close it from outside the view.
 */
#include "PronunciationItemDelegate.h"

#include "PronunciationTextField.h"

#include <QMouseEvent>

namespace orvane {

PronunciationItemDelegate::PronunciationItemDelegate(PronunciationTextFieldDelegate *fieldDelegate, EditHandler onEdit,
                                                     QObject *parent)
    : QStyledItemDelegate(parent), m_fieldDelegate(fieldDelegate), m_onEdit(std::move(onEdit))
{
}

QWidget *PronunciationItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                 const QModelIndex &index) const
{
    auto *field = new PronunciationTextField(parent);
    field->setObjectName(QStringLiteral("PronunciationTextField"));
    field->setPronunciationDelegate(m_fieldDelegate);
    field->setCellIndex(index);
    // The click position is handed over only when the click was on the cell now being edited.
    if (m_lastClick && m_lastClickIndex == index)
        field->setActivatingClickPosition(m_lastClick);
    m_editor = field;
    return field;
}

void PronunciationItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *field = qobject_cast<PronunciationTextField *>(editor))
        field->setText(index.data(Qt::EditRole).toString());
}

void PronunciationItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    auto *field = qobject_cast<PronunciationTextField *>(editor);
    if (!field || !index.isValid() || !m_onEdit)
        return;
    // The model argument is ignored; the handler decides whether the text is taken.
    m_onEdit(index.row(), index.column(), field->text());
}

void PronunciationItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                     const QModelIndex &) const
{
    // Insets the field 1 pixel left and right and 4 pixels top and bottom, so a 100×24 cell gives
    // a 98×16 field.
    editor->setGeometry(option.rect.adjusted(1, 4, -1, -4));
}

void PronunciationItemDelegate::endEditing()
{
    PronunciationTextField *field = m_editor;
    if (!field)
        return;
    // The editor is cleared before the signals, so a call re-entered through them finds no editor
    // and returns.
    m_editor = nullptr;
    // Commit comes first: it reaches setModelData and the handler while the field still holds its
    // text. closeEditor then removes the field.
    emit commitData(field);
    emit closeEditor(field, QAbstractItemDelegate::NoHint);
}

bool PronunciationItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        m_lastClick = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        m_lastClickIndex = index;
        break;
    case QEvent::KeyPress:
        // An edit started from the keyboard then gets no click position.
        m_lastClick.reset();
        break;
    default:
        break;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace orvane
