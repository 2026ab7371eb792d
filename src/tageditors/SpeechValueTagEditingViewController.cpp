/*
 * Builds the body of the shared rate and volume editor inside the base popover view and routes
 * each control event to the tag. The constructor puts a title in grid row 0 and gives row 1 onward
 * to SpeechValueControls, which holds the field, the stepper and the slider. Each of their actions
 * writes through the subclass's setTagValue and then re-checks the done button. updateUI and
 * selectNewTagValue both push tagValue() back into the controls.
 */
#include "tageditors/SpeechValueTagEditingViewController.h"

#include "platform/foundation/Localization.h"
#include "tageditors/TagValueFieldEditor.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace orvane {

SpeechValueTagEditingViewController::SpeechValueTagEditingViewController(const QString &editorClassName,
                                                                         const ControlTagClass &tagClass,
                                                                         SpeechValueControls::Kind kind)
    : TagEditingPopoverController(editorClassName, tagClass, true)
{
    // The kind chooses both the localized title key and the name handed to SpeechValueControls;
    // any kind other than Rate gets the volume strings.
    const bool rate = kind == SpeechValueControls::Kind::Rate;
    auto *title = new QLabel(platform::localized(rate ? QStringLiteral("RateTagEditorTitle")
                                                      : QStringLiteral("VolumeTagEditorTitle")),
                             view());
    contentLayout()->addWidget(title, 0, 0, 1, 4);
    m_controls = std::make_unique<SpeechValueControls>(kind, view(), contentLayout(), 1, 0,
                                                       rate ? QStringLiteral("rate") : QStringLiteral("volume"));
    // Return in the field reaches this object as its field editor delegate, which closes the
    // popover.
    m_controls->textField()->setFieldEditorDelegate(this);
    m_controls->setActions([this] { textFieldAction(); }, [this] { stepperAction(); }, [this] { sliderAction(); });
    // Enabling follows every text change, programmatic ones included, not only the field's action.
    QObject::connect(m_controls->textField(), &QLineEdit::textChanged, view(), [this] { validateConfirmButton(); });
}

SpeechValueTagEditingViewController::~SpeechValueTagEditingViewController() = default;

void SpeechValueTagEditingViewController::updateUI()
{
    updateScopeCheckBox();
    if (speechControlTag())
        m_controls->showValue(tagValue());
    validateConfirmButton();
}

void SpeechValueTagEditingViewController::selectNewTagValue()
{
    if (speechControlTag())
        m_controls->showValue(tagValue());
    validateConfirmButton();
}

void SpeechValueTagEditingViewController::textFieldAction()
{
    if (!speechControlTag())
        return;
    // SpeechValueControls judges the typed text against the current tag value; an empty optional
    // leaves the tag untouched but still re-checks the button.
    if (const std::optional<double> value = m_controls->textFieldAction(tagValue()))
        setTagValue(*value);
    validateConfirmButton();
}

void SpeechValueTagEditingViewController::stepperAction()
{
    if (!speechControlTag())
        return;
    setTagValue(m_controls->stepperAction());
    validateConfirmButton();
}

void SpeechValueTagEditingViewController::sliderAction()
{
    if (!speechControlTag())
        return;
    setTagValue(m_controls->sliderAction());
    validateConfirmButton();
}

void SpeechValueTagEditingViewController::validateConfirmButton() { doneButton()->setEnabled(m_controls->hasText()); }

// By the time this runs the base class has already stopped observing the tag, so an edit still
// pending sends the field's action before the popover goes.
void SpeechValueTagEditingViewController::popoverWillCloseWork() { m_controls->textField()->endEditing(); }

} // namespace orvane
