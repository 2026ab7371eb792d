// The settings box of a language: the rate and volume scales (never dividing by
// a zero maximum), the three controls of each kept in step and stored at once,
// the voice choice, and the voice sample with its control states.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <climits>
#include <cmath>

#include "PreferencesTestSupport.h"
#include "app/SettingsController.h"
#include "platform/appkit/Stepper.h"
#include "platform/foundation/NotificationCenter.h"
#include "preferences/LanguageSpeechSettingsBox.h"
#include "preferences/SpeechSettingsScale.h"
#include "speech/VoicesManager.h"

using namespace orvane;
using namespace orvane::test;
using Scale = SpeechSettingsScale;

namespace {

TEST(SpeechSettingsScaleTest, RatesTruncateAndVolumesRoundOnTheirScale)
{
    EXPECT_EQ(Scale::shownRate(180.0), 180);
    EXPECT_EQ(Scale::shownRate(200.9), 200);
    EXPECT_EQ(Scale::shownRate(std::nan("")), 0);
    // 1e300 is far beyond the range of int, so the shown rate is expected to stop at INT_MAX
    // rather than overflow.
    EXPECT_EQ(Scale::shownRate(1e300), INT_MAX);
    // Without a voice, the rate scale's maximum is 800.
    EXPECT_EQ(Scale::rateMaximumForVoice(nullptr), 800);

    EXPECT_EQ(Scale::shownVolume(1.0), 100);
    EXPECT_EQ(Scale::shownVolume(0.35), 35);
    // 0.57f widened to double is not exactly 0.57, so cutting 100 times it toward zero could give
    // 56. Expecting 57 shows that volumes are rounded, not cut.
    EXPECT_EQ(Scale::shownVolume(double(0.57f)), 57) << "a fraction read back through float";
    EXPECT_EQ(Scale::shownVolume(double(0.29f)), 29);
    // volumeFromShown gives an optional; on the default scale, 35 maps back to 0.35.
    EXPECT_DOUBLE_EQ(*Scale::volumeFromShown(35), 0.35);

    // A scale without a maximum divides by nothing.
    EXPECT_EQ(Scale::shownVolume(0.5, 0), 0);
    // A zero or a negative maximum both give 0 instead of a division.
    EXPECT_EQ(Scale::shownVolume(0.5, -10), 0);
    // Without a positive maximum there is no fraction to give, so the optional stays empty.
    EXPECT_FALSE(Scale::volumeFromShown(35, 0).has_value());
    EXPECT_FALSE(Scale::volumeFromShown(35, -1).has_value());

    // fieldValue takes only a text of digits. A null, blank, negative or mixed text gives no
    // value, while "42" gives 42.
    EXPECT_FALSE(Scale::fieldValue(QString()).has_value());
    EXPECT_FALSE(Scale::fieldValue(QStringLiteral("  ")).has_value());
    EXPECT_FALSE(Scale::fieldValue(QStringLiteral("-5")).has_value());
    EXPECT_FALSE(Scale::fieldValue(QStringLiteral("4a")).has_value());
    EXPECT_EQ(Scale::fieldValue(QStringLiteral("42")), 42);
}

// Builds a fresh environment and box for each test. The default locale is set to en_US so the
// numbers in the fields parse and print the same way every time, and the old default is put back
// at the end.
class SpeechSettingsBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QLocale() copies the current default, which TearDown restores.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }
    void TearDown() override
    {
        // The box goes before the environment whose services it was built over.
        box.reset();
        env.reset();
        QLocale::setDefault(m_locale);
    }
    // Builds the environment with the given creator, "espk" unless a test passes another, then the
    // box over its services. It shows the box so that focus and key clicks reach its fields.
    void make(QString creator = QStringLiteral("espk"))
    {
        env = std::make_unique<PreferencesEnvironment>(std::move(creator));
        box = std::make_unique<LanguageSpeechSettingsBox>(env->services);
        box->show();
    }
    // Looks the language up anew on each call, so a test reads its current voice, rate and volume.
    TTSLanguagePtr english() const { return env->voices->languageForLanguageCode(QStringLiteral("en")); }
    // Confirms a field as a user would: focus it, replace its text, then press Return so the box's
    // confirm handling runs.
    static void confirm(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    /// Every control of the box that is enabled.
    QStringList enabledControls() const
    {
        QStringList names;
        // Pairs each of the ten controls with a short name, so a failure lists names instead of
        // pointers.
        const std::pair<const char *, QWidget *> controls[] = {
            {"include", box->includeLanguageCheckBoxButton()}, {"voice", box->voicePopUpButton()},
            {"play", box->playStopTestStringButton()},         {"pronunciations", box->customPronunciationsButton()},
            {"rateField", box->rateTextField()},               {"rateStepper", box->rateStepper()},
            {"rateSlider", box->rateSlider()},                 {"volumeField", box->volumeTextField()},
            {"volumeStepper", box->volumeStepper()},           {"volumeSlider", box->volumeSlider()}};
        // Keeps the table's order, so whole lists can be compared.
        for (const auto &[name, control] : controls) {
            if (control->isEnabled())
                names << QString::fromLatin1(name);
        }
        return names;
    }

    std::unique_ptr<PreferencesEnvironment> env;
    std::unique_ptr<LanguageSpeechSettingsBox> box;
    QLocale m_locale;
};

// Moving any one of the three volume controls moves the other two. The value is stored as a
// fraction of 1, both in the settings and on the language.
TEST_F(SpeechSettingsBoxTest, VolumeControlsMoveTogetherAndStoreTheFraction)
{
    make();
    box->setCurrentLanguage(english());
    EXPECT_EQ(box->volumeTextField()->text(), QStringLiteral("100"));
    EXPECT_EQ(box->volumeStepper()->value(), 100);
    EXPECT_EQ(box->volumeSlider()->value(), 100);

    // setValue emits the slider's change signal just as a drag does.
    box->volumeSlider()->setValue(35); // as a drag would
    EXPECT_NEAR(env->settings().defaultVolumeForLanguageCode(QStringLiteral("en")), 0.35, 1e-6);
    EXPECT_NEAR(english()->volume(), 0.35, 1e-6);
    EXPECT_EQ(box->volumeTextField()->text(), QStringLiteral("35"));
    EXPECT_EQ(box->volumeStepper()->value(), 35);
    // A refresh from the stored 0.35 must show "35" again, so the value survives the trip through
    // the fraction.
    box->updateLanguageSettingsBox();
    EXPECT_EQ(box->volumeTextField()->text(), QStringLiteral("35"));

    // Each typed value must come back unchanged after a confirm and a refresh, and must move the
    // slider to the same number.
    for (const char *typed : {"29", "57", "58"}) {
        SCOPED_TRACE(typed);
        confirm(box->volumeTextField(), QString::fromLatin1(typed));
        box->updateLanguageSettingsBox();
        EXPECT_EQ(box->volumeTextField()->text(), QString::fromLatin1(typed));
        EXPECT_EQ(box->volumeSlider()->value(), QString::fromLatin1(typed).toInt());
    }
    // From 58, one step up stores 0.59, so a stepper step is one shown unit.
    box->volumeStepper()->stepUp();
    EXPECT_NEAR(env->settings().defaultVolumeForLanguageCode(QStringLiteral("en")), 0.59, 1e-6);
}

// Confirming an empty field does not count as a value. The field falls back to the stored number,
// and no change notification is posted.
TEST_F(SpeechSettingsBoxTest, AnEmptiedFieldShowsTheStoredValueAgainAndStoresNothing)
{
    make();
    env->settings().setDefaultRate(210, QStringLiteral("en"));
    box->setCurrentLanguage(english());
    int posted = 0;
    // Counts the notifications posted when a default speech attribute changes. The observer is
    // removed at the end because its lambda refers to a local.
    env->store.center->addObserver(this, SettingsController::DefaultSpeechAttributeDidChangeNotification, nullptr,
                                   [&](const platform::Notification &) { ++posted; });
    confirm(box->rateTextField(), QString());
    EXPECT_EQ(box->rateTextField()->text(), QStringLiteral("210"));
    confirm(box->volumeTextField(), QString());
    EXPECT_EQ(box->volumeTextField()->text(), QStringLiteral("100"));
    EXPECT_EQ(posted, 0);

    // A valid confirm stores 250, moves the slider and posts exactly one notification.
    confirm(box->rateTextField(), QStringLiteral("250"));
    EXPECT_EQ(env->settings().defaultRateForLanguageCode(QStringLiteral("en")), 250.0);
    EXPECT_EQ(box->rateSlider()->value(), 250);
    EXPECT_EQ(posted, 1);
    env->store.center->removeObserver(this);
}

// Choosing a voice and running the pop-up's action stores the voice. A rate that was typed but not
// confirmed with Return is not stored along with it, so the stored rate stays 180.
TEST_F(SpeechSettingsBoxTest, ChoosingAVoiceStoresItAndKeepsAnUnconfirmedRate)
{
    make();
    box->setCurrentLanguage(english());
    QComboBox *voices = box->voicePopUpButton();
    const int bob = voices->findText(QStringLiteral("Bob"));
    ASSERT_GE(bob, 0);
    // Before the change, the pop-up shows the language's current voice.
    EXPECT_EQ(voices->currentText(), english()->voice()->name());

    box->rateTextField()->setFocus();
    box->rateTextField()->setText(QStringLiteral("300")); // typed, not confirmed
    // Setting the index alone stores nothing; the action call that follows does.
    voices->setCurrentIndex(bob);
    box->speechVoicePopUpButtonAction();
    EXPECT_EQ(english()->voice()->name(), QStringLiteral("Bob"));
    const OVVoiceIdentifierPtr stored = env->settings().defaultVoiceIDForLanguageCode(QStringLiteral("en"));
    ASSERT_NE(stored, nullptr);
    // The identifiers are compared with isEqual, not by pointer.
    EXPECT_TRUE(stored->isEqual(english()->voice()->voiceIdentifier().get()));
    EXPECT_EQ(env->settings().defaultRateForLanguageCode(QStringLiteral("en")), 180.0);
}

// With the "AGix" creator the rate maximum is 600. A stored 700 is shown as it is until a voice is
// chosen. Then all three rate controls are held at 600, while the stored 700 is left alone.
TEST_F(SpeechSettingsBoxTest, AVoiceOfTheKindAGixLowersTheShownRateButNotTheStoredOne)
{
    make(QStringLiteral("AGix"));
    env->settings().setDefaultRate(700, QStringLiteral("en"));
    box->setCurrentLanguage(english());
    EXPECT_EQ(box->rateMaximum(), 600);
    // Before the voice action, the field shows 700 even though that is above the maximum.
    EXPECT_EQ(box->rateTextField()->text(), QStringLiteral("700"));
    box->voicePopUpButton()->setCurrentIndex(box->voicePopUpButton()->findText(QStringLiteral("Bob")));
    box->speechVoicePopUpButtonAction();
    EXPECT_EQ(box->rateTextField()->text(), QStringLiteral("600"));
    EXPECT_EQ(box->rateStepper()->value(), 600);
    EXPECT_EQ(box->rateSlider()->value(), 600);
    // The stepper's range follows the new maximum.
    EXPECT_EQ(box->rateStepper()->maximum(), 600);
    EXPECT_EQ(env->settings().defaultRateForLanguageCode(QStringLiteral("en")), 700.0);
}

// A null language disables the ten controls and the label and empties the voice list. Playing a
// sample then does nothing.
TEST_F(SpeechSettingsBoxTest, WithoutALanguageEveryControlIsDisabled)
{
    make();
    box->setCurrentLanguage(nullptr);
    EXPECT_EQ(enabledControls(), QStringList());
    EXPECT_EQ(box->voicePopUpButton()->count(), 0);
    EXPECT_FALSE(box->languageNameLabel()->isEnabled());
    box->playVoiceSample(); // a broken precondition is logged, nothing plays
    // The call above must leave the box out of the playing state.
    EXPECT_FALSE(box->isSamplePlaying());
}

// The sample is played with the stored rate and volume, not with the rate typed but unconfirmed.
// While it plays, only the play/stop button stays enabled. When the backend finishes, the box is
// idle again.
TEST_F(SpeechSettingsBoxTest, TheSampleUsesTheStoredSettingsAndLeavesOnlyItsButtonEnabled)
{
    make();
    env->settings().setDefaultRate(250, QStringLiteral("en"));
    env->settings().setDefaultVolume(0.5, QStringLiteral("en"));
    box->setCurrentLanguage(english());
    box->rateTextField()->setFocus();
    box->rateTextField()->setText(QStringLiteral("90")); // typed, not confirmed
    // Each change of the sample state emits this signal once, so start plus end makes two.
    QSignalSpy state(box.get(), &LanguageSpeechSettingsBox::sampleStateChanged);

    box->playVoiceSample();
    ASSERT_TRUE(box->isSamplePlaying());
    EXPECT_EQ(enabledControls(), QStringList{QStringLiteral("play")});
    EXPECT_EQ(box->playStopTestStringButton()->text(), QStringLiteral("Stop"));
    TTSChannel *channel = box->channelForSpeechTestString();
    // The channel nudges each value by a step so that the engine sees every write.
    EXPECT_NEAR(channel->volume(), 0.5, 0.02);
    EXPECT_NEAR(channel->rate(), 250, 2) << "the stored rate, not the one typed";
    // The sample is spoken as plain text, with the character and digit modes off.
    EXPECT_FALSE(channel->isCharacterByCharacterMode());
    EXPECT_FALSE(channel->isDigitByDigitMode());
    // The backend records the spoken texts later, so the test waits before reading them.
    ASSERT_TRUE(waitFor([&] { return !env->backend->spokenTexts().isEmpty(); }));
    const auto requests = env->backend->spokenTexts();
    // The first request is the current voice's demo text.
    EXPECT_EQ(requests.first(), english()->voice()->demoText());
    ASSERT_TRUE(waitFor([&] { return !box->isSamplePlaying(); })) << "the end of the sample ends the state";
    EXPECT_EQ(box->playStopTestStringButton()->text(), QStringLiteral("Play"));
    EXPECT_TRUE(enabledControls().contains(QStringLiteral("rateField")));
    EXPECT_EQ(state.count(), 2);
    // The typed 90 never reached the settings.
    EXPECT_EQ(env->settings().defaultRateForLanguageCode(QStringLiteral("en")), 250.0);
}

// Clicking the button during a sample stops it within the click. The state, the label and the
// enabled controls are all back before the click returns.
TEST_F(SpeechSettingsBoxTest, PressingStopEndsTheSampleAtOnce)
{
    make();
    box->setCurrentLanguage(english());
    box->playVoiceSample();
    ASSERT_TRUE(box->isSamplePlaying());
    box->playStopTestStringButton()->click();
    EXPECT_FALSE(box->isSamplePlaying());
    EXPECT_EQ(box->playStopTestStringButton()->text(), QStringLiteral("Play"));
    EXPECT_TRUE(enabledControls().contains(QStringLiteral("voice")));
    // stopSample gives an empty optional when no sample is playing.
    EXPECT_FALSE(box->stopSample().has_value()) << "nothing left to stop";
}

} // namespace
