#pragma once
// The text field that edits a cell of the pronunciation table. Editing starts
// with the whole text selected; when a click started it, the field asks its
// delegate whether to keep it so (a cell that still holds a placeholder text)
// or to put the caret where the user clicked, as in any text field.
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPoint>

#include <optional>

namespace orvane {

class PronunciationTextFieldDelegate;

class PronunciationTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit PronunciationTextField(QWidget *parent = nullptr);

    PronunciationTextFieldDelegate *pronunciationDelegate() const { return m_delegate; }
    void setPronunciationDelegate(PronunciationTextFieldDelegate *delegate) { m_delegate = delegate; }

    /// The table cell the field edits.
    const QPersistentModelIndex &cellIndex() const { return m_cellIndex; }
    void setCellIndex(const QModelIndex &index) { m_cellIndex = index; }

    /// Where (in global coordinates) the click that started editing was; none
    /// when the keyboard started it. Consumed by the first focus.
    const std::optional<QPoint> &activatingClickPosition() const { return m_activatingClick; }
    void setActivatingClickPosition(std::optional<QPoint> position) { m_activatingClick = position; }

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    PronunciationTextFieldDelegate *m_delegate = nullptr;
    QPersistentModelIndex m_cellIndex;
    std::optional<QPoint> m_activatingClick;
};

} // namespace orvane
