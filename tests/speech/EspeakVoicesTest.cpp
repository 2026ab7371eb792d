// The voices and a channel over the real engine (espeak-ng), speaking into files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "VoicesTestSupport.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "speech/TTSChannel.h"
#include "speech/TTSUtils.h"
#include "speech/VoicesManager.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

// One synthesizer is shared by every test in the suite. It is created once before the first test
// and deleted after the last.
class EspeakVoicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_synth = new SpeechSynthesizer(std::make_shared<EspeakSynthesizer>()); }
    static void TearDownTestSuite()
    {
        delete s_synth;
        s_synth = nullptr;
    }
    // Declared inline so it needs no definition outside the class. It is null outside the suite's
    // lifetime.
    static inline SpeechSynthesizer *s_synth = nullptr;
};

// Counts finished utterances and records each spoken word's range as UTF-16 offsets into the
// spoken string.
struct Words : TTSChannelDelegate {
    void speechDidFinishForChannel(TTSChannel *) override { ++finished; }
    void TTSChannelWillSpeakWordAtRange(TTSChannel *, Range range) override { ranges.push_back(range); }
    int finished = 0;
    std::vector<Range> ranges;
};

} // namespace

TEST_F(EspeakVoicesTest, everyVoiceHasALocaleAndALanguage)
{
    const auto voices = TTSUtils::availableVoices(s_synth);
    ASSERT_TRUE(voices);
    // The engine is expected to offer well over a hundred voices.
    ASSERT_GT(voices->size(), 100u);
    int withoutSystemId = 0;
    for (const TTSVoicePtr &voice : *voices) {
        EXPECT_FALSE(voice->locale().isEmpty()) << voice->description().toStdString();
        EXPECT_FALSE(voice->languageCode().isEmpty()) << voice->description().toStdString();
        EXPECT_FALSE(voice->name().isEmpty());
        EXPECT_FALSE(voice->demoText().isEmpty());
        EXPECT_EQ(voice->creator(), TTSVoiceCreatorKindLowercase);
        // Counts voices with an empty system identifier, which must stay zero.
        withoutSystemId += voice->voiceIdentifier()->cocoaVoiceId().isEmpty() ? 1 : 0;
    }
    EXPECT_EQ(withoutSystemId, 0);

    MemorySettings store;
    auto manager = VoicesManager::create(store.settings.get(), store.center.get(), s_synth);
    const TTSLanguagePtr english = manager->languageForLanguageCode(QStringLiteral("en"));
    ASSERT_TRUE(english);
    const MenuModel menu = manager->menuWithVoicesForTTSLanguage(english);
    // The English menu may hold more items than there are English voices, but never fewer.
    EXPECT_GE(menu.items.size(), manager->voicesForLanguageCode(QStringLiteral("en")).size());
    EXPECT_FALSE(manager->activeLanguages().empty());
}

TEST_F(EspeakVoicesTest, englishChannelSpeaksIntoAnAiffFile)
{
    // Picks the voice whose identifier is the fallback one. If voices are unavailable, value_or
    // gives an empty list and the lambda returns an empty pointer.
    const TTSVoicePtr voice = [] {
        const TTSVoiceList voices = TTSUtils::availableVoices(s_synth).value_or(TTSVoiceList{});
        for (const TTSVoicePtr &candidate : voices) {
            if (candidate->voiceIdentifier()->cocoaVoiceId() == TTSUtils::FallbackVoiceId)
                return candidate;
        }
        return TTSVoicePtr();
    }();
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->locale(), QStringLiteral("en_US"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sentence.aiff"));
    auto channel = TTSChannel::create(voice, s_synth);
    Words words;
    channel->setDelegate(&words);
    channel->setOutFileURL(QUrl::fromLocalFile(path));
    channel->setRate(180);
    // The silence command is not reported as a word, so the nine words give nine ranges.
    const QString text = QStringLiteral("The quick brown fox [[slnc 100]]jumps over the lazy dog.");
    ASSERT_EQ(channel->speakString(text), SpeechNoError);
    ASSERT_TRUE(waitFor([&] { return words.finished == 1; }, 20000));
    QStringList spoken;
    for (const Range &range : words.ranges)
        spoken << text.mid(qsizetype(range.location), qsizetype(range.length));
    EXPECT_EQ(spoken.first(), QStringLiteral("The"));
    EXPECT_TRUE(spoken.contains(QStringLiteral("jumps")));
    EXPECT_EQ(spoken.size(), 9);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An AIFF file starts with "FORM", then a four-byte size, then "AIFF" at offset 8.
    const QByteArray head = file.read(12);
    EXPECT_TRUE(head.startsWith("FORM"));
    EXPECT_EQ(head.mid(8, 4), QByteArray("AIFF"));
    EXPECT_GT(file.size(), 22050); // more than half a second of 16-bit mono
}
