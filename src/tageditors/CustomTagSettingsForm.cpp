/*
 * Builds one row per setting in the caller's grid and connects each control to an action method.
 * Each action writes into the subject through change(), so every write runs between the owner's
 * suspend and resume hooks, and then calls validate() so the owner can re-check its confirm
 * button. The update methods work the other way: they read the subject and set the controls
 * without writing. updateSettings runs the check boxes first because the language and voice menus
 * are filled only while their box is checked. With no subject, most methods return without
 * touching anything.
 */
#include "tageditors/CustomTagSettingsForm.h"

#include "platform/foundation/Localization.h"
#include "speech/TTSLanguage.h"
#include "speech/VoicesManager.h"
#include "tageditors/EditorVoices.h"
#include "tageditors/LanguageVoiceMenus.h"
#include "tageditors/SilenceTagEditingViewController.h"
#include "tageditors/SpeechValueControls.h"
#include "tageditors/TagValueFieldEditor.h"
#include "tags/CustomTagProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>

namespace orvane {

using platform::localized;

namespace {

QCheckBox *checkBox(QWidget *parent, const QString &key, const QString &name)
{
    auto *box = new QCheckBox(localized(key), parent);
    box->setObjectName(name);
    return box;
}

QComboBox *popUp(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    // Past 24 items the open list scrolls instead of growing.
    box->setMaxVisibleItems(24);
    return box;
}

} // namespace

// Every row advances `row` once, so the six settings fill consecutive rows: from row 2, language
// is row 2, voice 3, text mode 4, rate 5, volume 6 and silence 7.
CustomTagSettingsForm::CustomTagSettingsForm(QWidget *parent, QGridLayout *grid, int row)
{
    m_languageBox = checkBox(parent, QStringLiteral("CustomTagLanguageCheckBoxTitle"), QStringLiteral("languageCheckBox"));
    m_languagePopUp = popUp(parent, QStringLiteral("languagePopUpButton"));
    grid->addWidget(m_languageBox, row, 0);
    // Each pop-up takes one row and four columns from column 1; the check box stays in column 0.
    grid->addWidget(m_languagePopUp, row++, 1, 1, 4);
    m_voiceBox = checkBox(parent, QStringLiteral("CustomTagVoiceCheckBoxTitle"), QStringLiteral("voiceCheckBox"));
    m_voicePopUp = popUp(parent, QStringLiteral("voicePopUpButton"));
    grid->addWidget(m_voiceBox, row, 0);
    grid->addWidget(m_voicePopUp, row++, 1, 1, 4);
    m_textModeBox = checkBox(parent, QStringLiteral("CustomTagTextModeCheckBoxTitle"), QStringLiteral("textModeCheckBox"));
    m_textModePopUp = popUp(parent, QStringLiteral("textModePopUpButton"));
    // The order is a rule: index 0 means character by character and index 1 means normal, as
    // updateTextModePopUpButton and textModePopUpButtonAction both assume.
    m_textModePopUp->addItem(localized(QStringLiteral("TextModeItemCharacterByCharacter")));
    m_textModePopUp->addItem(localized(QStringLiteral("TextModeItemNormal")));
    grid->addWidget(m_textModeBox, row, 0);
    grid->addWidget(m_textModePopUp, row++, 1, 1, 4);
    m_rateBox = checkBox(parent, QStringLiteral("CustomTagRateCheckBoxTitle"), QStringLiteral("rateCheckBox"));
    grid->addWidget(m_rateBox, row, 0);
    // The rate controls fill this row from column 1 on; `row++` hands the next row to the volume.
    m_rate = std::make_unique<SpeechValueControls>(SpeechValueControls::Kind::Rate, parent, grid, row++, 1,
                                                   QStringLiteral("rate"));
    m_volumeBox = checkBox(parent, QStringLiteral("CustomTagVolumeCheckBoxTitle"), QStringLiteral("volumeCheckBox"));
    grid->addWidget(m_volumeBox, row, 0);
    m_volume = std::make_unique<SpeechValueControls>(SpeechValueControls::Kind::Volume, parent, grid, row++, 1,
                                                     QStringLiteral("volume"));
    m_silenceBox = checkBox(parent, QStringLiteral("CustomTagSilenceCheckBoxTitle"), QStringLiteral("silenceCheckBox"));
    m_silencePopUp = popUp(parent, QStringLiteral("silenceDurationPopUpButton"));
    // The items come from the silence tag editor, so itemForDuration and durationForItem map
    // indexes and durations through the same list.
    SilenceTagEditingViewController::fillDurations(m_silencePopUp);
    grid->addWidget(m_silenceBox, row, 0);
    grid->addWidget(m_silencePopUp, row++, 1, 1, 4);

    // `clicked` and `activated` fire only on user actions. The setChecked and setCurrentIndex
    // calls in the update methods therefore never run these actions. Using `parent` as context
    // drops the connections when the parent is destroyed.
    auto onClick = [parent](QCheckBox *box, std::function<void()> action) {
        QObject::connect(box, &QCheckBox::clicked, parent, std::move(action));
    };
    auto onChoice = [parent](QComboBox *box, std::function<void()> action) {
        QObject::connect(box, &QComboBox::activated, parent, std::move(action));
    };
    onClick(m_languageBox, [this] { languageCheckBoxButtonAction(); });
    onClick(m_voiceBox, [this] { voiceCheckBoxButtonAction(); });
    onClick(m_textModeBox, [this] { textModeCheckBoxButtonAction(); });
    onClick(m_rateBox, [this] { rateCheckBoxButtonAction(); });
    onClick(m_volumeBox, [this] { volumeCheckBoxButtonAction(); });
    onClick(m_silenceBox, [this] { silenceCheckBoxButtonAction(); });
    onChoice(m_languagePopUp, [this] { languagePopUpButtonAction(); });
    onChoice(m_voicePopUp, [this] { voicePopUpButtonAction(); });
    onChoice(m_textModePopUp, [this] { textModePopUpButtonAction(); });
    onChoice(m_silencePopUp, [this] { silenceDurationPopUpButtonAction(); });
    m_rate->setActions([this] { rateTextFieldAction(); }, [this] { rateStepperAction(); },
                       [this] { rateSliderAction(); });
    m_volume->setActions([this] { volumeTextFieldAction(); }, [this] { volumeStepperAction(); },
                         [this] { volumeSliderAction(); });
    // The confirm button follows every keystroke in the two fields.
    for (SpeechValueControls *controls : {m_rate.get(), m_volume.get()})
        QObject::connect(controls->textField(), &QLineEdit::textChanged, parent, [this] { validate(); });
}

CustomTagSettingsForm::~CustomTagSettingsForm() = default;

// Without a subject, nothing runs, including the hooks. Each hook is optional and is skipped when
// empty.
void CustomTagSettingsForm::change(const std::function<void(CustomTagProperties &)> &apply)
{
    if (!m_subject)
        return;
    if (m_hooks.suspend)
        m_hooks.suspend();
    apply(*m_subject);
    if (m_hooks.resume)
        m_hooks.resume();
}

void CustomTagSettingsForm::validate()
{
    if (m_hooks.validate)
        m_hooks.validate();
}

void CustomTagSettingsForm::updateSettings()
{
    // Check boxes first: the language and voice updates below decide from the check boxes whether
    // to fill their menus.
    validateUIItems();
    updateLanguagePopUpButton();
    updateVoicePopUpButton();
    updateTextModePopUpButton();
    updateSpeechRateElements();
    updateSpeechVolumeElements();
    updateSpeechSilenceElements();
}

void CustomTagSettingsForm::validateUIItems()
{
    if (!m_subject)
        return;
    m_languageBox->setChecked(m_subject->isLanguageEnabled());
    m_languagePopUp->setEnabled(m_subject->isLanguageEnabled());
    m_voiceBox->setChecked(m_subject->isVoiceEnabled());
    m_voicePopUp->setEnabled(m_subject->isVoiceEnabled());
    m_textModeBox->setChecked(m_subject->isTextModeEnabled());
    m_textModePopUp->setEnabled(m_subject->isTextModeEnabled());
    m_rateBox->setChecked(m_subject->isRateEnabled());
    m_rate->setEnabled(m_subject->isRateEnabled());
    m_volumeBox->setChecked(m_subject->isVolumeEnabled());
    m_volume->setEnabled(m_subject->isVolumeEnabled());
    m_silenceBox->setChecked(m_subject->isSilenceEnabled());
    m_silencePopUp->setEnabled(m_subject->isSilenceEnabled());
}

void CustomTagSettingsForm::updateLanguagePopUpButton()
{
    // The menu and m_codes are cleared together and refilled together. With the box off, no
    // subject or no voices manager, both stay empty, and languagePopUpButtonAction uses m_codes'
    // size to bound the index.
    m_languagePopUp->clear();
    m_codes.clear();
    VoicesManager *voices = EditorVoices::voicesManager();
    if (!m_subject || !m_languageBox->isChecked() || !voices)
        return;
    const LanguageVoiceMenus menus(*voices);
    m_codes = menus.availableLanguageCodes(m_subject->languageCode());
    LanguageVoiceMenus::fill(m_languagePopUp, menus.languageMenu(m_codes, m_subject->languageCode()));
}

void CustomTagSettingsForm::updateVoicePopUpButton()
{
    if (!m_subject || !m_voiceBox->isChecked()) {
        m_voicePopUp->clear();
        return;
    }
    // The voice menu is limited to the subject's language only when the language box is on and a
    // code is set. Otherwise the null QString() asks for the voices of every language.
    const bool oneLanguage = m_languageBox->isChecked() && !m_subject->languageCode().isEmpty();
    updateVoiceUIElementsForLanguageCode(oneLanguage ? m_subject->languageCode() : QString());
}

void CustomTagSettingsForm::updateVoiceUIElementsForLanguageCode(const QString &languageCode)
{
    m_voicePopUp->clear();
    VoicesManager *voices = EditorVoices::voicesManager();
    if (!m_subject || !voices)
        return;
    // Only a null string means "all languages"; an empty but non-null string is still passed on as
    // a code.
    const std::optional<QString> code = languageCode.isNull() ? std::nullopt : std::optional<QString>(languageCode);
    LanguageVoiceMenus::fill(m_voicePopUp,
                             LanguageVoiceMenus(*voices).voiceMenu(code, m_subject->voiceIdentifier(), m_showsMissingVoice));
}

void CustomTagSettingsForm::updateTextModePopUpButton()
{
    if (m_subject)
        m_textModePopUp->setCurrentIndex(m_subject->isCharacterByCharacterMode() ? 0 : 1);
}

void CustomTagSettingsForm::updateSpeechRateElements()
{
    if (m_subject)
        m_rate->showValue(m_subject->rate());
}

void CustomTagSettingsForm::updateSpeechVolumeElements()
{
    if (m_subject)
        m_volume->showValue(m_subject->volume());
}

void CustomTagSettingsForm::updateSpeechSilenceElements()
{
    if (m_subject)
        m_silencePopUp->setCurrentIndex(SilenceTagEditingViewController::itemForDuration(m_subject->silence()));
}

QString CustomTagSettingsForm::selectedLanguageCode() const
{
    // When the current item carries no code, for example when the menu is empty and the index is
    // -1, the subject's own code is used.
    const QVariant code = LanguageVoiceMenus::representedObject(m_languagePopUp, m_languagePopUp->currentIndex());
    return code.isValid() ? code.toString() : (m_subject ? m_subject->languageCode() : QString());
}

void CustomTagSettingsForm::alignVoice()
{
    VoicesManager *voices = EditorVoices::voicesManager();
    if (!m_subject || !voices)
        return;
    const OVVoiceIdentifierPtr voice = m_subject->voiceIdentifier();
    const OVVoiceIdentifierPtr aligned = LanguageVoiceMenus(*voices).alignedVoice(voice, selectedLanguageCode());
    // The subject is written, and the hooks run, only when the aligned voice differs.
    if (aligned != voice)
        change([&](CustomTagProperties &subject) { subject.setVoiceIdentifier(aligned); });
}

void CustomTagSettingsForm::languageCheckBoxButtonAction()
{
    // The order matters. The flag is written first. A missing code gets the default language. The
    // menu is then rebuilt so that it lists that code. Only after that does alignVoice read the
    // selected code from the rebuilt menu, and the voice menu follows.
    const bool on = m_languageBox->isChecked();
    change([on](CustomTagProperties &subject) { subject.setLanguageEnabled(on); });
    m_languagePopUp->setEnabled(on);
    VoicesManager *voices = EditorVoices::voicesManager();
    if (on && m_subject && m_subject->languageCode().isEmpty() && voices) {
        if (const TTSLanguagePtr language = voices->defaultLanguage())
            change([&](CustomTagProperties &subject) { subject.setLanguageCode(language->languageCode()); });
    }
    updateLanguagePopUpButton();
    if (m_voiceBox->isChecked()) {
        if (on)
            alignVoice();
        updateVoicePopUpButton();
    }
    validate();
}

void CustomTagSettingsForm::languagePopUpButtonAction()
{
    const int index = m_languagePopUp->currentIndex();
    // An index outside m_codes leaves the code as it is, but the voice is still realigned and
    // validated.
    if (index >= 0 && index < m_codes.size()) {
        const QString code = LanguageVoiceMenus::representedObject(m_languagePopUp, index).toString();
        change([&](CustomTagProperties &subject) { subject.setLanguageCode(code); });
    }
    if (m_voiceBox->isChecked()) {
        alignVoice();
        updateVoicePopUpButton();
    }
    validate();
}

void CustomTagSettingsForm::voiceCheckBoxButtonAction()
{
    // Switching the voice on first aligns any voice already set to the selected language. Only
    // when no voice is set afterwards does it take the default language's voice.
    const bool on = m_voiceBox->isChecked();
    m_voicePopUp->setEnabled(on);
    change([on](CustomTagProperties &subject) { subject.setVoiceEnabled(on); });
    if (on) {
        if (m_languageBox->isChecked())
            alignVoice();
        VoicesManager *voices = EditorVoices::voicesManager();
        if (m_subject && !m_subject->voiceIdentifier() && voices) {
            const TTSLanguagePtr language = voices->defaultLanguage();
            const TTSVoicePtr voice = language ? language->voice() : nullptr;
            if (voice)
                change([&](CustomTagProperties &subject) { subject.setVoiceIdentifier(voice->voiceIdentifier()); });
        }
    }
    updateVoicePopUpButton();
    validate();
}

void CustomTagSettingsForm::voicePopUpButtonAction()
{
    // An item that carries no voice leaves the subject's voice as it is.
    const auto voice = LanguageVoiceMenus::representedObject(m_voicePopUp, m_voicePopUp->currentIndex())
                           .value<OVVoiceIdentifierPtr>();
    if (voice)
        change([&](CustomTagProperties &subject) { subject.setVoiceIdentifier(voice); });
    validate();
}

void CustomTagSettingsForm::textModeCheckBoxButtonAction()
{
    const bool on = m_textModeBox->isChecked();
    change([on](CustomTagProperties &subject) { subject.setTextModeEnabled(on); });
    m_textModePopUp->setEnabled(on);
    validate();
}

void CustomTagSettingsForm::textModePopUpButtonAction()
{
    const bool characters = m_textModePopUp->currentIndex() == 0;
    change([characters](CustomTagProperties &subject) { subject.setCharacterByCharacterMode(characters); });
    validate();
}

void CustomTagSettingsForm::rateCheckBoxButtonAction()
{
    const bool on = m_rateBox->isChecked();
    change([on](CustomTagProperties &subject) { subject.setRateEnabled(on); });
    m_rate->setEnabled(on);
    validate();
}

void CustomTagSettingsForm::rateTextFieldAction()
{
    if (!m_subject)
        return;
    // textFieldAction is given the current rate. When it returns no value, the subject keeps its
    // rate, and validate still runs.
    if (const std::optional<double> rate = m_rate->textFieldAction(m_subject->rate()))
        change([&](CustomTagProperties &subject) { subject.setRate(*rate); });
    validate();
}

void CustomTagSettingsForm::rateStepperAction()
{
    // There is no subject check here: change() skips the write when there is none.
    const double rate = m_rate->stepperAction();
    change([rate](CustomTagProperties &subject) { subject.setRate(rate); });
    validate();
}

void CustomTagSettingsForm::rateSliderAction()
{
    const double rate = m_rate->sliderAction();
    change([rate](CustomTagProperties &subject) { subject.setRate(rate); });
    validate();
}

void CustomTagSettingsForm::volumeCheckBoxButtonAction()
{
    const bool on = m_volumeBox->isChecked();
    change([on](CustomTagProperties &subject) { subject.setVolumeEnabled(on); });
    m_volume->setEnabled(on);
    validate();
}

void CustomTagSettingsForm::volumeTextFieldAction()
{
    if (!m_subject)
        return;
    // Same path as the rate field: no returned value leaves the volume unchanged.
    if (const std::optional<double> volume = m_volume->textFieldAction(m_subject->volume()))
        change([&](CustomTagProperties &subject) { subject.setVolume(*volume); });
    validate();
}

void CustomTagSettingsForm::volumeStepperAction()
{
    const double volume = m_volume->stepperAction();
    change([volume](CustomTagProperties &subject) { subject.setVolume(volume); });
    validate();
}

void CustomTagSettingsForm::volumeSliderAction()
{
    const double volume = m_volume->sliderAction();
    change([volume](CustomTagProperties &subject) { subject.setVolume(volume); });
    validate();
}

void CustomTagSettingsForm::silenceCheckBoxButtonAction()
{
    const bool on = m_silenceBox->isChecked();
    change([on](CustomTagProperties &subject) { subject.setSilenceEnabled(on); });
    m_silencePopUp->setEnabled(on);
    validate();
}

void CustomTagSettingsForm::silenceDurationPopUpButtonAction()
{
    // The current index is mapped back to a duration through the silence editor's list, the same
    // one that filled the menu.
    const uint64_t silence = SilenceTagEditingViewController::durationForItem(m_silencePopUp->currentIndex());
    change([silence](CustomTagProperties &subject) { subject.setSilence(silence); });
    validate();
}

bool CustomTagSettingsForm::isComplete() const
{
    // An index of -1 means an empty menu. For example, with the language box on and no voices
    // manager, the language menu is empty and the form is not complete.
    return (!m_languageBox->isChecked() || m_languagePopUp->currentIndex() >= 0) &&
           (!m_voiceBox->isChecked() || m_voicePopUp->currentIndex() >= 0) && m_rate->hasText() && m_volume->hasText();
}

void CustomTagSettingsForm::finishEditing()
{
    // Both fields stop editing before the subject is checked. These calls run even when there is
    // no subject.
    m_rate->textField()->endEditing();
    m_volume->textField()->endEditing();
    if (!m_subject)
        return;
    // A language switched on with an empty code, or a voice switched on with no identifier, is
    // switched off. Each is a separate change, with the hooks around it.
    if (m_subject->isLanguageEnabled() && m_subject->languageCode().isEmpty())
        change([](CustomTagProperties &subject) { subject.setLanguageEnabled(false); });
    if (m_subject->isVoiceEnabled() && !m_subject->voiceIdentifier())
        change([](CustomTagProperties &subject) { subject.setVoiceEnabled(false); });
}

} // namespace orvane
