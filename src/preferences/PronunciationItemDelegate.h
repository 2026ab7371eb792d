#pragma once
// Edits the two text columns of the pronunciation table with a
// PronunciationTextField and hands the text of a finished edit to the editor,
// which decides whether to take it. It remembers whether a click or a key
// started editing, so that the field can tell whether to keep its text selected.
#include "PronunciationTextField.h"

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace orvane {

class PronunciationTextFieldDelegate;

class PronunciationItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// Receives the row, the column and the text of each finished edit.
    using EditHandler = std::function<void(int row, int column, const QString &text)>;

    PronunciationItemDelegate(PronunciationTextFieldDelegate *fieldDelegate, EditHandler onEdit,
                              QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    /// The field being edited; null when none.
    PronunciationTextField *currentEditor() const { return m_editor; }
    /// Ends editing with the current field: its text is handed over, then it closes.
    void endEditing();

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    PronunciationTextFieldDelegate *m_fieldDelegate;
    EditHandler m_onEdit;
    mutable QPointer<PronunciationTextField> m_editor;
    /// The last click on a cell, in global coordinates, while no key has been pressed since.
    std::optional<QPoint> m_lastClick;
    QPersistentModelIndex m_lastClickIndex;
};

} // namespace orvane
