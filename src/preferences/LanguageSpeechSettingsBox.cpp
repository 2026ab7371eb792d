/*
 * Builds a settings box for one TTS language and plays a voice sample through a TTSChannel.
 * setCurrentLanguage stores m_language, and updateLanguageSettingsBox refills every control from
 * the language and its stored defaults. Rate and volume each have a field, a stepper and a slider:
 * showRate/showVolume keep the three in step, and applyRate/applyVolume also write the value to
 * the language and to the settings controller. The two fields act only when Return is pressed,
 * through the event filter. m_channel is the shared state: while it is non-null, applyEnableStates
 * disables all but the play/stop button, and stopSample or the channel's finish report clears it
 * through dropChannel.
 */
#include "LanguageSpeechSettingsBox.h"

#include "PreferencesServices.h"
#include "SpeechSettingsScale.h"
#include "app/SettingsController.h"
#include "platform/appkit/Stepper.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "speech/VoicesManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>

namespace orvane {

using platform::localized;
using Scale = SpeechSettingsScale;

namespace {

QLineEdit *integerField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setMaxLength(Scale::FieldMaximumLength);
    field->setAlignment(Qt::AlignRight);
    // The width fits four digits in the field's font plus a 14-pixel margin; for example, with
    // digits 7 pixels wide the field is 28 + 14 = 42 pixels.
    field->setFixedWidth(QFontMetrics(field->font()).horizontalAdvance(QStringLiteral("0000")) + 14);
    return field;
}

QSlider *slider(QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setMinimumWidth(160);
    return slider;
}

/// Fills a pop-up with the items of a voice menu: headings as disabled items,
/// separators, and voice items holding their identifier.
void fillPopUp(QComboBox *popUp, const MenuModel &menu, const PreferencesServices &services)
{
    // The cast is null if the pop-up uses another model type; items are still added, but disabled
    // entries then lose their greyed, italic look.
    auto *model = qobject_cast<QStandardItemModel *>(popUp->model());
    for (const MenuModel::Item &item : menu.items) {
        if (item.isSeparator()) {
            // Inserting at count() places the separator at the end, after the items added so far.
            popUp->insertSeparator(popUp->count());
            continue;
        }
        popUp->addItem(services.flag(item.imageLocale), item.title, item.representedObject);
        if (!item.enabled && model) {
            // count() - 1 is the row just added; for example, the third item added is at index 2.
            if (QStandardItem *added = model->item(popUp->count() - 1)) {
                added->setEnabled(false);
                QFont font = added->font();
                font.setItalic(true);
                added->setFont(font);
            }
        }
    }
}

} // namespace

LanguageSpeechSettingsBox::LanguageSpeechSettingsBox(const PreferencesServices &services, QWidget *parent)
    : QGroupBox(parent),
      m_services(services),
      m_languageNameLabel(new QLabel(this)),
      m_includeLanguage(new QCheckBox(localized(QStringLiteral("IncludeLanguageCheckBox")), this)),
      m_voiceLabel(new QLabel(localized(QStringLiteral("VoiceLabel")), this)),
      m_voicePopUp(new QComboBox(this)),
      m_playStop(new QPushButton(localized(QStringLiteral("StartPlayVoiceWithTestString")), this)),
      m_customPronunciations(new QPushButton(localized(QStringLiteral("CustomPronunciationsButton")), this)),
      m_rateField(integerField(this)),
      m_rateValidator(new QIntValidator(0, TTSVoice::RateCeiling, m_rateField)),
      m_rateStepper(new platform::Stepper(this)),
      m_rateSlider(slider(this)),
      m_volumeField(integerField(this)),
      m_volumeStepper(new platform::Stepper(this)),
      m_volumeSlider(slider(this))
{
    setObjectName(QStringLiteral("LanguageSpeechSettingsBox"));
    // This adds eight labels: indices 0–3 for rate and 4–7 for volume. buildLayout picks them by
    // index, so this order must be kept.
    for (int i = 1; i <= 4; ++i)
        m_messageLabels << new QLabel(localized(QStringLiteral("RateMessage%1Label").arg(i)), this);
    for (int i = 1; i <= 4; ++i)
        m_messageLabels << new QLabel(localized(QStringLiteral("VolumeMessage%1Label").arg(i)), this);
    QFont bold = m_languageNameLabel->font();
    bold.setBold(true);
    m_languageNameLabel->setFont(bold);
    m_voicePopUp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_voicePopUp->setMinimumContentsLength(16);

    m_rateField->setValidator(m_rateValidator);
    m_volumeField->setValidator(new QIntValidator(Scale::VolumeMinimum, Scale::VolumeMaximum, m_volumeField));
    m_volumeStepper->setRange(Scale::VolumeMinimum, Scale::VolumeMaximum);
    m_volumeSlider->setRange(Scale::VolumeMinimum, Scale::VolumeMaximum);
    // Until a language is shown, the rate controls accept anything up to the global ceiling.
    setRateMaximum(int(TTSVoice::RateCeiling));
    // The fields act on Return only (also when emptied, to show the stored value again).
    m_rateField->installEventFilter(this);
    m_volumeField->installEventFilter(this);
    buildLayout();

    // The checkbox only forwards its click as includeLanguageClicked; the tab decides what
    // inclusion means.
    connect(m_includeLanguage, &QCheckBox::clicked, this, &LanguageSpeechSettingsBox::includeLanguageClicked);
    connect(m_voicePopUp, &QComboBox::activated, this, &LanguageSpeechSettingsBox::speechVoicePopUpButtonAction);
    connect(m_playStop, &QPushButton::clicked, this, &LanguageSpeechSettingsBox::playVoiceSample);
    connect(m_customPronunciations, &QPushButton::clicked, this,
            &LanguageSpeechSettingsBox::editCustomPronunciations);
    connect(m_rateStepper, &platform::Stepper::valueChanged, this, &LanguageSpeechSettingsBox::rateStepperAction);
    // Slider moves write settings directly. Programmatic slider updates therefore block this
    // signal (see showRate and setRateMaximum), or they would store the value again.
    connect(m_rateSlider, &QSlider::valueChanged, this, &LanguageSpeechSettingsBox::rateSliderAction);
    connect(m_volumeStepper, &platform::Stepper::valueChanged, this, &LanguageSpeechSettingsBox::volumeStepperAction);
    connect(m_volumeSlider, &QSlider::valueChanged, this, &LanguageSpeechSettingsBox::volumeSliderAction);
}

LanguageSpeechSettingsBox::~LanguageSpeechSettingsBox()
{
    // The delegate is cleared before stopping, so any finish report from stopSpeech does not call
    // back into a box that is being destroyed.
    if (m_channel) {
        m_channel->setDelegate(nullptr);
        m_channel->stopSpeech();
    }
}

void LanguageSpeechSettingsBox::buildLayout()
{
    // The grid has six columns. Row 0 holds the name and the include box; row 1 holds the voice
    // label, pop-up and play button. Then come a value row and a slider row for rate, the same two
    // for volume, and the pronunciation button.
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(8);
    int row = 0;
    grid->addWidget(m_languageNameLabel, row, 0, 1, 4);
    grid->addWidget(m_includeLanguage, row++, 4, 1, 2, Qt::AlignRight);
    grid->addWidget(m_voiceLabel, row, 0, Qt::AlignRight);
    grid->addWidget(m_voicePopUp, row, 1, 1, 4);
    grid->addWidget(m_playStop, row++, 5);

    auto valueRow = [&](QLineEdit *field, platform::Stepper *stepper, QLabel *title, QLabel *unit) {
        grid->addWidget(title, row, 0, Qt::AlignRight);
        auto *box = new QHBoxLayout;
        box->setSpacing(2);
        box->addWidget(field);
        box->addWidget(stepper);
        box->addSpacing(6);
        box->addWidget(unit);
        box->addStretch(1);
        grid->addLayout(box, row++, 1, 1, 5);
    };
    auto sliderRow = [&](QSlider *slider, QLabel *low, QLabel *high) {
        grid->addWidget(low, row, 1, Qt::AlignRight);
        grid->addWidget(slider, row, 2, 1, 3);
        grid->addWidget(high, row++, 5);
    };
    // Labels 3 and 2 become the rate row's title and unit, and labels 0 and 1 the slider's low and
    // high ends; volume uses 7, 6, 4 and 5 the same way.
    valueRow(m_rateField, m_rateStepper, m_messageLabels[3], m_messageLabels[2]);
    sliderRow(m_rateSlider, m_messageLabels[0], m_messageLabels[1]);
    valueRow(m_volumeField, m_volumeStepper, m_messageLabels[7], m_messageLabels[6]);
    sliderRow(m_volumeSlider, m_messageLabels[4], m_messageLabels[5]);
    grid->addWidget(m_customPronunciations, row++, 1, 1, 5, Qt::AlignLeft);
    grid->setColumnStretch(3, 1);
    // The empty row after the last one takes all the extra height, which keeps the controls at the
    // top.
    grid->setRowStretch(row, 1);
}

void LanguageSpeechSettingsBox::setCurrentLanguage(const TTSLanguagePtr &language)
{
    m_language = language;
    updateLanguageSettingsBox();
}

void LanguageSpeechSettingsBox::updateLanguageSettingsBox()
{
    const TTSLanguagePtr language = m_language;
    // Every step below must handle a null language: the labels, controls and fields become
    // disabled or empty.
    const bool has = bool(language);
    m_languageNameLabel->setText(
        has ? platform::formatString(localized(QStringLiteral("MessageInLanguageTabWithLanguageName")),
                                     {language->displayName()})
            : localized(QStringLiteral("MessageInLanguageTabWithoutLanguageName")));
    for (QLabel *label : m_messageLabels)
        label->setEnabled(has);
    m_languageNameLabel->setEnabled(has);
    m_voiceLabel->setEnabled(has);

    m_includeLanguage->setChecked(has && language->isActive());
    // The pop-up is filled before applyEnableStates, because that method enables the pop-up from
    // its item count.
    fillVoicePopUpButtonForTTSLanguage(language);
    applyEnableStates();
    m_playStop->setText(localized(m_channel ? QStringLiteral("StopPlayVoiceWithTestString")
                                            : QStringLiteral("StartPlayVoiceWithTestString")));

    const QString code = has ? language->languageCode() : QString();
    showVolume(Scale::shownVolume(has ? m_services.settings->defaultVolumeForLanguageCode(code) : 0.0));
    // The maximum is set before showRate so the slider's range already admits the stored rate;
    // otherwise the slider would clamp it.
    setRateMaximum(Scale::rateMaximumForVoice(has ? language->voice() : nullptr));
    showRate(Scale::shownRate(has ? m_services.settings->defaultRateForLanguageCode(code) : 0.0));
    // With no language the values shown from 0.0 are removed again, leaving both fields empty.
    if (!has) {
        m_rateField->clear();
        m_volumeField->clear();
    }
}

void LanguageSpeechSettingsBox::applyEnableStates()
{
    // The play button stays enabled so the running sample can be stopped.
    if (m_channel) { // a sample plays: only its button stays enabled
        for (QWidget *control : std::initializer_list<QWidget *>{
                 m_volumeField, m_volumeStepper, m_volumeSlider, m_rateField, m_rateStepper, m_rateSlider,
                 m_voicePopUp, m_includeLanguage, m_customPronunciations})
            control->setEnabled(false);
        m_playStop->setEnabled(true);
        return;
    }
    const bool has = bool(m_language);
    const int activeCount = int(m_services.settings->activeLanguageCodes().size());
    // An active language can be excluded only while at least two are active. For example, if one
    // code is stored and this language is active, activeCount is 1 and the box is disabled, so the
    // last active language cannot be removed. Because of the has && short-circuit, m_language is
    // read only when it is set.
    m_includeLanguage->setEnabled(has && (!m_language->isActive() || activeCount >= 2));
    for (QWidget *control : std::initializer_list<QWidget *>{m_playStop, m_rateField, m_rateStepper, m_rateSlider,
                                                             m_volumeField, m_volumeStepper, m_volumeSlider})
        control->setEnabled(has);
    // Without a language the pop-up was cleared, so its count is 0 and it is disabled.
    m_voicePopUp->setEnabled(m_voicePopUp->count() > 0);
    m_customPronunciations->setEnabled(has && bool(m_services.editPronunciations));
}

void LanguageSpeechSettingsBox::fillVoicePopUpButtonForTTSLanguage(const TTSLanguagePtr &language)
{
    m_voicePopUp->clear();
    if (language) {
        fillPopUp(m_voicePopUp, m_services.voices->menuWithVoicesForTTSLanguage(language), m_services);
        const TTSVoicePtr voice = language->voice();
        int selected = -1;
        // The voice is matched by its display name. Items without data (separators, and any
        // heading without a represented object) are skipped. If nothing matches, index -1 leaves
        // the pop-up with no selection.
        for (int i = 0; voice && i < m_voicePopUp->count(); ++i) {
            if (m_voicePopUp->itemText(i) == voice->name() && m_voicePopUp->itemData(i).isValid()) {
                selected = i;
                break;
            }
        }
        m_voicePopUp->setCurrentIndex(selected);
    }
    m_voicePopUp->setEnabled(m_voicePopUp->count() > 0);
}

void LanguageSpeechSettingsBox::speechVoicePopUpButtonAction()
{
    if (!m_language)
        return;
    // An identifier that the voices manager does not know changes nothing.
    const auto identifier = m_voicePopUp->currentData().value<OVVoiceIdentifierPtr>();
    const TTSVoicePtr voice = m_services.voices->voiceWithIdentifier(identifier);
    if (!voice)
        return;
    m_language->setVoice(voice);
    // The signal comes before the rest so the tab can redraw this language's flag for the new
    // voice.
    emit languageVoiceChanged(m_language);
    m_services.settings->setDefaultVoiceID(identifier, m_language->languageCode());
    // What was typed but not confirmed is not applied.
    endEditing();
    // The new voice's maximum may be lower than the shown rate. For example, if the field shows
    // 300 and the new maximum is 250, 250 is shown instead. Only the display is clamped; the
    // stored default rate is left as it was.
    setRateMaximum(Scale::rateMaximumForVoice(voice));
    const std::optional<int> shown = Scale::fieldValue(m_rateField->text());
    if (shown && *shown > m_rateMaximum)
        showRate(m_rateMaximum);
}

void LanguageSpeechSettingsBox::setRateMaximum(int maximum)
{
    m_rateMaximum = maximum;
    m_rateValidator->setTop(maximum);
    m_rateStepper->setRange(Scale::RateMinimum, maximum);
    m_rateStepper->setIncrement(1);
    // Narrowing the range clamps the slider's value, and QSlider then emits valueChanged. Blocking
    // that signal keeps rateSliderAction from storing the clamped rate.
    const QSignalBlocker blocker(m_rateSlider);
    m_rateSlider->setRange(Scale::RateMinimum, maximum);
}

void LanguageSpeechSettingsBox::showRate(int rate)
{
    m_rateField->setText(QString::number(rate));
    m_rateStepper->setValue(rate);
    // Showing a value must not feed back into rateSliderAction and store it again.
    const QSignalBlocker blocker(m_rateSlider);
    m_rateSlider->setValue(rate);
}

void LanguageSpeechSettingsBox::showVolume(int shown)
{
    m_volumeField->setText(QString::number(shown));
    m_volumeStepper->setValue(shown);
    const QSignalBlocker blocker(m_volumeSlider);
    m_volumeSlider->setValue(shown);
}

void LanguageSpeechSettingsBox::applyRate(int rate)
{
    // No range check is made here: the stepper and slider are already ranged, and
    // rateTextFieldAction checks typed values before calling.
    if (!m_language)
        return;
    showRate(rate);
    m_language->setRate(rate);
    m_services.settings->setDefaultRate(rate, m_language->languageCode());
}

void LanguageSpeechSettingsBox::applyVolume(int shown)
{
    if (!m_language)
        return;
    // The shown integer is turned into the stored volume. If it cannot be converted, neither the
    // display nor the settings change.
    const std::optional<double> volume = Scale::volumeFromShown(shown);
    if (!volume)
        return;
    showVolume(shown);
    m_language->setVolume(*volume);
    m_services.settings->setDefaultVolume(*volume, m_language->languageCode());
}

void LanguageSpeechSettingsBox::rateTextFieldAction()
{
    if (!m_language)
        return;
    const std::optional<int> rate = Scale::fieldValue(m_rateField->text());
    // Empty or unreadable text, or a value above the current maximum, makes the field show the
    // stored rate again. For example, with a maximum of 300, typing 400 puts the stored rate back.
    if (!rate || *rate > m_rateMaximum) {
        showRate(Scale::shownRate(m_services.settings->defaultRateForLanguageCode(m_language->languageCode())));
        return;
    }
    applyRate(*rate);
}

void LanguageSpeechSettingsBox::rateStepperAction()
{
    applyRate(m_rateStepper->value());
}

void LanguageSpeechSettingsBox::rateSliderAction()
{
    applyRate(m_rateSlider->value());
}

void LanguageSpeechSettingsBox::volumeTextFieldAction()
{
    if (!m_language)
        return;
    const std::optional<int> shown = Scale::fieldValue(m_volumeField->text());
    // This follows the same rule as the rate field, with the fixed volume maximum as the bound.
    if (!shown || *shown > Scale::VolumeMaximum) {
        showVolume(Scale::shownVolume(m_services.settings->defaultVolumeForLanguageCode(m_language->languageCode())));
        return;
    }
    applyVolume(*shown);
}

void LanguageSpeechSettingsBox::volumeStepperAction()
{
    applyVolume(m_volumeStepper->value());
}

void LanguageSpeechSettingsBox::volumeSliderAction()
{
    applyVolume(m_volumeSlider->value());
}

bool LanguageSpeechSettingsBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_rateField || watched == m_volumeField)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and Enter are consumed here, so the field never sees them; every other key
        // reaches the field as usual.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_rateField)
                rateTextFieldAction();
            else
                volumeTextFieldAction();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void LanguageSpeechSettingsBox::endEditing()
{
    // Because the fields act only on Return, taking their focus applies nothing that was typed.
    for (QLineEdit *field : {m_rateField, m_volumeField}) {
        if (field->hasFocus())
            field->clearFocus();
    }
}

bool LanguageSpeechSettingsBox::isSamplePlaying() const
{
    return m_channel != nullptr;
}

void LanguageSpeechSettingsBox::dropChannel()
{
    // A channel may go away inside its own report.
    if (m_channel)
        m_channel->setDelegate(nullptr);
    m_channel.reset();
}

std::optional<int> LanguageSpeechSettingsBox::stopSample()
{
    if (!m_channel)
        return std::nullopt;
    // The delegate is cleared first, so the report caused by stopSpeech does not re-enter
    // speechDidFinishForChannel.
    m_channel->setDelegate(nullptr);
    const int status = m_channel->stopSpeech();
    // A failed stop is only logged. The channel is still dropped and the controls re-enabled, and
    // the status is returned to the caller.
    if (status != 0)
        OV_LOG(QStringLiteral("Failed to stop playing. stopSpeech method returned: Error #%1.").arg(status));
    // The channel must be gone before the controls are re-enabled, because applyEnableStates reads
    // m_channel.
    dropChannel();
    setEnableStateForTestSpeechControls(true);
    return status;
}

void LanguageSpeechSettingsBox::playVoiceSample()
{
    // While a sample plays, the same button acts as Stop.
    if (m_channel && m_channel->isBusy()) {
        stopSample();
        return;
    }
    if (m_channel) // finished, its report not yet delivered
        stopSample();
    // The sample uses the voice selected in the pop-up, which may differ from the language's
    // current voice.
    const auto identifier = m_voicePopUp->currentData().value<OVVoiceIdentifierPtr>();
    const TTSVoicePtr voice = m_services.voices->voiceWithIdentifier(identifier);
    if (!voice || !m_language) {
        OV_LOG(QStringLiteral("Cannot play a voice sample: precondition failed: voice != nil"));
        return;
    }
    m_channel = TTSChannel::create(voice, m_services.synthesizer);
    // A failed creation leaves the controls as they were, since nothing has been disabled yet.
    if (!m_channel || !m_channel->hasSpeechChannel()) {
        OV_LOG(QStringLiteral("Cannot play a voice sample: precondition failed: _channelForSpeechTestString != nil"));
        m_channel.reset();
        return;
    }
    endEditing();
    const QString code = m_language->languageCode();
    // Volume and rate come from the stored defaults, not the fields, so unconfirmed typed text
    // never affects the sample.
    const double volume = m_services.settings->defaultVolumeForLanguageCode(code);
    const double rate = m_services.settings->defaultRateForLanguageCode(code);
    // The controls are disabled only after m_channel is set, because applyEnableStates reads
    // m_channel to choose that state; this also emits sampleStateChanged(true).
    setEnableStateForTestSpeechControls(false);
    m_channel->setDelegate(this);
    m_channel->setVolume(volume);
    m_channel->setRate(rate);
    m_channel->setCharacterByCharacterMode(false);
    m_channel->setDigitByDigitMode(false);
    const int status = m_channel->speakString(voice->demoText());
    if (status != 0) {
        OV_LOG(QStringLiteral("Failed to start playing. speakString method returned: Error #%1.").arg(status));
        // If speaking fails, the box goes back to its idle state: no channel, controls enabled,
        // and sampleStateChanged(false).
        dropChannel();
        setEnableStateForTestSpeechControls(true);
    }
}

void LanguageSpeechSettingsBox::speechDidFinishForChannel(TTSChannel *channel)
{
    // Reports from another channel, or from one already dropped, are ignored.
    if (!m_channel || channel != m_channel.get())
        return;
    dropChannel();
    setEnableStateForTestSpeechControls(true);
}

void LanguageSpeechSettingsBox::setEnableStateForTestSpeechControls(bool enabled)
{
    // Callers passing true must drop the channel first; otherwise applyEnableStates would still
    // see m_channel and keep the controls disabled.
    m_playStop->setText(localized(enabled ? QStringLiteral("StartPlayVoiceWithTestString")
                                          : QStringLiteral("StopPlayVoiceWithTestString")));
    applyEnableStates();
    emit sampleStateChanged(!enabled);
}

void LanguageSpeechSettingsBox::editCustomPronunciations()
{
    // The flag keeps a second editor from opening while one is still open; only the completion
    // callback clears it.
    if (!m_language || !m_services.editPronunciations || m_editingPronunciations)
        return;
    m_editingPronunciations = true;
    // The QPointer lets the completion callback run after the box is gone without writing to freed
    // memory.
    QPointer<LanguageSpeechSettingsBox> self(this);
    m_services.editPronunciations(window(), m_language, [self] {
        if (self)
            self->m_editingPronunciations = false;
    });
}

} // namespace orvane
