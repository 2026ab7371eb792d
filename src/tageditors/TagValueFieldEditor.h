#pragma once
// The value text field of a tag editor. A typed value reaches the tag only
// through the field's action (activated), which is sent when the editing ends:
// by Return or the keypad's Enter, when the field loses the focus, or when the
// editor ends it (endEditing: the done button, the popover closing).
//
// Return also asks the field editor delegate to close the popover; the keypad's
// Enter does not, it only ends the editing.
// Main thread only.
#include <QLineEdit>

namespace orvane {

class TagValueFieldEditorDelegate;

class TagValueFieldEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit TagValueFieldEditor(QWidget *parent = nullptr);

    /// Not owned; the editor that owns the field.
    void setFieldEditorDelegate(TagValueFieldEditorDelegate *delegate) { m_delegate = delegate; }
    TagValueFieldEditorDelegate *fieldEditorDelegate() const { return m_delegate; }

    /// Whether the user changed the text since the last action.
    bool isBeingEdited() const { return m_edited; }
    /// Sends the action when the text was edited since the last one.
    void endEditing();
    /// Sets the text as the program's, not as an edit.
    void setValueText(const QString &text);

signals:
    /// The field's action: the editing ended with the text it has now.
    void activated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void sendAction();

    TagValueFieldEditorDelegate *m_delegate = nullptr;
    bool m_edited = false;
};

} // namespace orvane
