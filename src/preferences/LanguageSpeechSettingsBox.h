#pragma once
// The settings box of the current language on the Languages tab: its name,
// whether it is included, its voice, rate and volume, a button that plays a
// sample of the voice with the stored settings, and a button that opens the
// language's pronunciation editor. Each change is applied at once to the voices
// manager's language object and stored as the language's default.
//
// While a sample plays, every control but the play/stop button is disabled.
#include "speech/TTSChannel.h"
#include "speech/TTSLanguage.h"

#include <QGroupBox>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace orvane {

namespace platform {
class Stepper;
}

struct PreferencesServices;

class LanguageSpeechSettingsBox : public QGroupBox, public TTSChannelDelegate {
    Q_OBJECT
public:
    explicit LanguageSpeechSettingsBox(const PreferencesServices &services, QWidget *parent = nullptr);
    ~LanguageSpeechSettingsBox() override;

    TTSLanguagePtr currentLanguage() const { return m_language; }
    /// Shows `language` (null: none) and refreshes the whole box.
    void setCurrentLanguage(const TTSLanguagePtr &language);
    void updateLanguageSettingsBox();
    void fillVoicePopUpButtonForTTSLanguage(const TTSLanguagePtr &language);

    // Actions of the controls.
    void speechVoicePopUpButtonAction();
    void rateTextFieldAction();
    void rateStepperAction();
    void rateSliderAction();
    void volumeTextFieldAction();
    void volumeStepperAction();
    void volumeSliderAction();
    void playVoiceSample();
    void editCustomPronunciations();

    /// Enables the box's controls, or disables all but the play/stop button while a sample plays.
    void setEnableStateForTestSpeechControls(bool enabled);
    bool isSamplePlaying() const;
    /// Stops a playing sample and enables the controls; the stop's status, none
    /// when no sample was playing.
    std::optional<int> stopSample();
    /// The sample's channel (null when none plays).
    TTSChannel *channelForSpeechTestString() const { return m_channel.get(); }
    bool isEditingPronunciations() const { return m_editingPronunciations; }
    /// Ends editing in the rate and volume fields without applying what was typed.
    void endEditing();

    void speechDidFinishForChannel(TTSChannel *channel) override;

    QLabel *languageNameLabel() const { return m_languageNameLabel; }
    QCheckBox *includeLanguageCheckBoxButton() const { return m_includeLanguage; }
    QComboBox *voicePopUpButton() const { return m_voicePopUp; }
    QLabel *voiceLabel() const { return m_voiceLabel; }
    QPushButton *playStopTestStringButton() const { return m_playStop; }
    QPushButton *customPronunciationsButton() const { return m_customPronunciations; }
    QLineEdit *rateTextField() const { return m_rateField; }
    platform::Stepper *rateStepper() const { return m_rateStepper; }
    QSlider *rateSlider() const { return m_rateSlider; }
    QLineEdit *volumeTextField() const { return m_volumeField; }
    platform::Stepper *volumeStepper() const { return m_volumeStepper; }
    QSlider *volumeSlider() const { return m_volumeSlider; }
    /// The rate field's current maximum.
    int rateMaximum() const { return m_rateMaximum; }

signals:
    /// The include box was clicked.
    void includeLanguageClicked();
    /// A sample started (true) or ended (false).
    void sampleStateChanged(bool playing);
    /// The language's voice changed, and with it its flag.
    void languageVoiceChanged(const TTSLanguagePtr &language);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    /// Enables the controls as the current language allows.
    void applyEnableStates();
    void setRateMaximum(int maximum);
    void showRate(int rate);
    void showVolume(int shown);
    void applyRate(int rate);
    void applyVolume(int shown);
    void dropChannel();

    const PreferencesServices &m_services;
    TTSLanguagePtr m_language;
    std::unique_ptr<TTSChannel> m_channel;
    bool m_editingPronunciations = false;
    int m_rateMaximum = 0;

    QLabel *m_languageNameLabel;
    QCheckBox *m_includeLanguage;
    QLabel *m_voiceLabel;
    QComboBox *m_voicePopUp;
    QPushButton *m_playStop;
    QPushButton *m_customPronunciations;
    QLineEdit *m_rateField;
    QIntValidator *m_rateValidator;
    platform::Stepper *m_rateStepper;
    QSlider *m_rateSlider;
    QLineEdit *m_volumeField;
    platform::Stepper *m_volumeStepper;
    QSlider *m_volumeSlider;
    QList<QLabel *> m_messageLabels; // rate 1–4, volume 1–4
};

} // namespace orvane
