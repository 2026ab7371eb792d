#pragma once
// The popover in which the user composes a custom tag template: its label,
// colour and symbol and its six speech settings.
//
// Creating mode: the template is new and belongs to no document; the user
// confirms with the right-hand button, and only then does the delegate receive
// it (a popover closed any other way drops it). Edit mode: the template is one of
// a document's; every change applies at once, with undo, and reaches the tags
// made from it. The creator never adds, removes or copies templates itself: it
// tells its delegate. One creator serves one showing of the popover.
// Main thread only.
#include "platform/appkit/PopoverContentController.h"
#include "platform/foundation/WeakDelegate.h"
#include "tageditors/CustomTagCreatingViewControllerDelegate.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

namespace platform {
class UndoManager;
}
class CustomTagSettingsForm;
class CustomTagTemplate;

class CustomTagCreatingViewController : public QObject, public platform::PopoverContentController {
    Q_OBJECT
public:
    /// The drag image size a new template is given.
    static constexpr uint64_t NewTemplateDragImageSize = 100;

    explicit CustomTagCreatingViewController(QObject *parent = nullptr);
    ~CustomTagCreatingViewController() override;

    /// Shows `tagTemplate` in creating mode (`editMode` false) or edit mode.
    void setCustomTagTemplate(const std::shared_ptr<CustomTagTemplate> &tagTemplate, bool editMode);
    const std::shared_ptr<CustomTagTemplate> &customTagTemplate() const { return m_template; }
    bool isEditMode() const { return m_editMode; }

    /// Non-owning; cleared when the delegate is destroyed.
    void setDelegate(CustomTagCreatingViewControllerDelegate *delegate) { m_delegate.set(delegate); }
    CustomTagCreatingViewControllerDelegate *delegate() const { return m_delegate.get(); }
    /// The popover showing the creator (weak).
    void setPopover(QWidget *popover) { m_popover = popover; }
    QWidget *popover() const { return m_popover.data(); }

    /// Shows the creator in a new popover on `rect` of `anchorView`; the popover
    /// owns the creator from then on. The undo and redo keys act on the template's
    /// document in edit mode and do nothing in creating mode.
    platform::Popover *present(QWidget *anchorView, const QRect &rect, Qt::Edge edge = Qt::BottomEdge);
    /// The undo manager the undo and redo commands act on: the template's in edit
    /// mode, none in creating mode.
    platform::UndoManager *undoManager() const;

    QWidget *view() const { return m_view; }
    QWidget *popoverContentView() override { return m_view; }
    void popoverWillClose(platform::Popover &popover) override;

    // Refresh.
    void updateUI();
    void updateTagEntityElements();
    void updateTagBackgroundColorElements();
    void updateTagImageSymbolElements();
    /// The right-hand button: enabled when the label, the settings and (in
    /// creating mode) the colour are complete.
    void validateConfirmButton();

    // The user's actions besides the six settings (the form has those).
    void labelTextFieldDidChangeAction();
    void backgroundColorPopUpButtonAction();
    void imageSymbolPopUpButtonAction();
    void leftHandButtonDidClickedAction();
    void rightHandButtonDidClickedAction();
    void duplicateTagDidClickedAction();

    CustomTagSettingsForm &form() const { return *m_form; }
    QLabel *mainTitleTextField() const { return m_title; }
    QLineEdit *labelTextField() const { return m_label; }
    QComboBox *backgroundColorPopUpButton() const { return m_colors; }
    QComboBox *imageSymbolPopUpButton() const { return m_symbols; }
    QPushButton *deleteTagButton() const { return m_deleteButton; }
    QPushButton *duplicateTagButton() const { return m_duplicateButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *rightHandButton() const { return m_rightButton; }

private:
    void observeTemplate();
    void stopObservingTemplate();
    /// Runs a change of the template without hearing the notification `name` it posts.
    void changeTemplate(const QString &name, const std::function<void(CustomTagTemplate &)> &apply);
    void selectVisualProperties();
    void closePopover();

    std::shared_ptr<CustomTagTemplate> m_template;
    bool m_editMode = false;
    bool m_observing = false;
    platform::WeakDelegate<CustomTagCreatingViewControllerDelegate> m_delegate;
    QPointer<QWidget> m_popover;
    QPointer<QWidget> m_view;
    QLabel *m_title = nullptr;
    QLineEdit *m_label = nullptr;
    QComboBox *m_colors = nullptr;
    QComboBox *m_symbols = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_duplicateButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_rightButton = nullptr;
    std::unique_ptr<CustomTagSettingsForm> m_form;
};

} // namespace orvane
