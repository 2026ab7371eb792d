#pragma once
// The six speech settings of a custom tag template or of one custom tag, as the
// custom tag creator and the custom tag editor show them: language, voice, text
// mode, rate, volume and silence, each switched on by its own check box.
//
// The form works on a subject (the template or the tag, through their common
// settings interface): it fills its controls from the subject and writes every
// change the user makes straight into it. Around each change it runs the
// owner's suspend and resume hooks, so that the owner can stop listening to the
// notification its own change posts and refresh only for changes made elsewhere.
// Main thread only.
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QWidget;

namespace orvane {

class CustomTagProperties;
class SpeechValueControls;

class CustomTagSettingsForm {
public:
    struct Hooks {
        /// Before and after each change of the subject.
        std::function<void()> suspend;
        std::function<void()> resume;
        /// After each action that can change whether the form is complete.
        std::function<void()> validate;
    };

    /// Makes the controls in `grid` from `firstRow` on, children of `parent`.
    CustomTagSettingsForm(QWidget *parent, QGridLayout *grid, int firstRow);
    ~CustomTagSettingsForm();

    /// The settings to show and change (not owned; none: the controls stay as they are).
    void setSubject(CustomTagProperties *subject) { m_subject = subject; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    /// Whether a subject's voice that is not installed shows as a disabled first item.
    void setShowsMissingVoice(bool shows) { m_showsMissingVoice = shows; }

    // Refresh: each reads the subject and sets controls; none changes the subject.
    /// The whole form, check boxes first (the menus are filled only while on).
    void updateSettings();
    void validateUIItems();
    void updateLanguagePopUpButton();
    void updateVoicePopUpButton();
    /// Builds the voice menu of one language (or of all, for a null code).
    void updateVoiceUIElementsForLanguageCode(const QString &languageCode);
    void updateTextModePopUpButton();
    void updateSpeechRateElements();
    void updateSpeechVolumeElements();
    void updateSpeechSilenceElements();

    // The user's actions.
    void languageCheckBoxButtonAction();
    void languagePopUpButtonAction();
    void voiceCheckBoxButtonAction();
    void voicePopUpButtonAction();
    void textModeCheckBoxButtonAction();
    void textModePopUpButtonAction();
    void rateCheckBoxButtonAction();
    void rateTextFieldAction();
    void rateStepperAction();
    void rateSliderAction();
    void volumeCheckBoxButtonAction();
    void volumeTextFieldAction();
    void volumeStepperAction();
    void volumeSliderAction();
    void silenceCheckBoxButtonAction();
    void silenceDurationPopUpButtonAction();

    /// The settings' part of the confirm rule: a switched-on language and voice
    /// each have a selected item, and the rate and volume fields hold text.
    bool isComplete() const;
    /// As the popover closes: typed values are entered, and a language or voice
    /// switched on without a value is switched off.
    void finishEditing();

    const QStringList &availableLanguageCodes() const { return m_codes; }

    QCheckBox *languageCheckBox() const { return m_languageBox; }
    QComboBox *languagePopUpButton() const { return m_languagePopUp; }
    QCheckBox *voiceCheckBox() const { return m_voiceBox; }
    QComboBox *voicePopUpButton() const { return m_voicePopUp; }
    QCheckBox *textModeCheckBox() const { return m_textModeBox; }
    QComboBox *textModePopUpButton() const { return m_textModePopUp; }
    QCheckBox *rateCheckBox() const { return m_rateBox; }
    SpeechValueControls &rate() const { return *m_rate; }
    QCheckBox *volumeCheckBox() const { return m_volumeBox; }
    SpeechValueControls &volume() const { return *m_volume; }
    QCheckBox *silenceCheckBox() const { return m_silenceBox; }
    QComboBox *silenceDurationPopUpButton() const { return m_silencePopUp; }

private:
    /// Runs a change of the subject between the suspend and resume hooks.
    void change(const std::function<void(CustomTagProperties &)> &apply);
    void validate();
    /// Keeps the subject's voice in the selected language.
    void alignVoice();
    QString selectedLanguageCode() const;

    CustomTagProperties *m_subject = nullptr;
    Hooks m_hooks;
    bool m_showsMissingVoice = true;
    QStringList m_codes;
    QCheckBox *m_languageBox, *m_voiceBox, *m_textModeBox, *m_rateBox, *m_volumeBox, *m_silenceBox;
    QComboBox *m_languagePopUp, *m_voicePopUp, *m_textModePopUp, *m_silencePopUp;
    std::unique_ptr<SpeechValueControls> m_rate, m_volume;
};

} // namespace orvane
