/*
 * Builds the doubles the spoken-text processor tests run against. TableVoices fills a fixed table
 * of four voices and three languages once in its constructor, then answers identifier lookups by
 * scanning that table and counting each call. TextBuilder grows a single attributed string from
 * plain pieces and tag attachments, so a test can read the next location before appending a tag.
 * customTemplate and customPair build custom tag templates and matching opening/closing tags. The
 * runs and segments helpers flatten processor results into "value@location+length" strings for
 * direct list comparison.
 */
#include "SpokenTextTestSupport.h"

#include "platform/speech/SpeechTypes.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"

namespace orvane::test {

using namespace platform;

namespace {

// Builds one table voice under the "espk" creator code. The name is used both for the
// description's identifier and for the identifier passed to create, as "test:" plus the name. The
// caller's number becomes the synthesizer voice number, so each voice can be told apart by it.
TTSVoicePtr makeVoice(const QString &name, const QString &locale, uint32_t number)
{
    SpeechVoiceDescription d;
    d.spec = {fourCharCode(QStringLiteral("espk")), number};
    d.identifier = QStringLiteral("test:") + name;
    d.name = name;
    d.localeIdentifier = locale;
    // Takes the first two characters of the locale, so "fr_FR" gives "fr" and "de_DE" gives "de".
    d.languageCode = locale.left(2);
    d.gender = SpeechVoiceDescriptionMale;
    d.demoText = QStringLiteral("Hello.");
    return TTSVoice::create(d, QStringLiteral("test:") + name);
}

QString number(double value) { return QString::number(value); }

// Shared formatter for every runs overload: print turns the run's value into text, then location
// and length follow, so the value 0.5 over location 4, length 3 prints "0.5@4+3".
template <class Value, class Print>
QStringList printRuns(const std::vector<SpeechAttributeRange<Value>> &ranges, Print print)
{
    QStringList out;
    for (const auto &run : ranges)
        out << QStringLiteral("%1@%2+%3").arg(print(run.value)).arg(run.range.location).arg(run.range.length);
    return out;
}

} // namespace

// Voices must be inserted before the languages, because each language looks its voice up by name
// through voice(). Daniel is installed but no language points to him.
TableVoices::TableVoices()
{
    const struct {
        const char *name, *locale;
    } voices[] = {{"Alex", "en_US"}, {"Daniel", "en_GB"}, {"Thomas", "fr_FR"}, {"Anna", "de_DE"}};
    // Numbers follow table order, so Alex is 1, Daniel 2, Thomas 3 and Anna 4.
    uint32_t n = 1;
    for (const auto &v : voices)
        m_voices.insert(QString::fromLatin1(v.name), makeVoice(QString::fromLatin1(v.name), QString::fromLatin1(v.locale), n++));
    m_languages.insert(QStringLiteral("en"), TTSLanguage::create(QStringLiteral("en"), voice(QStringLiteral("Alex")), 180, 0.75));
    m_languages.insert(QStringLiteral("fr"), TTSLanguage::create(QStringLiteral("fr"), voice(QStringLiteral("Thomas")), 200, 0.5));
    m_languages.insert(QStringLiteral("de"), TTSLanguage::create(QStringLiteral("de"), voice(QStringLiteral("Anna")), 160, 1.0));
}

// Counts every call, hits and misses alike, then compares identifiers with
// OVVoiceIdentifier::equal over all table voices; returns nullptr when none matches.
TTSVoicePtr TableVoices::voiceWithIdentifier(const OVVoiceIdentifierPtr &identifier)
{
    ++voiceLookups;
    for (const TTSVoicePtr &v : std::as_const(m_voices)) {
        if (OVVoiceIdentifier::equal(v->voiceIdentifier(), identifier))
            return v;
    }
    return nullptr;
}

// Expects one of the four table names, since the voice found by name is used directly.
OVVoiceIdentifierPtr TableVoices::id(const QString &name) const { return voice(name)->voiceIdentifier(); }

OVVoiceIdentifierPtr missingVoiceId()
{
    // Uses number 99 and the name "Nobody", which none of the table voices (numbers 1 to 4)
    // carries.
    return OVVoiceIdentifier::create(QStringLiteral("test:Nobody"), QStringLiteral("none"), 99, QStringLiteral("Nobody"));
}

// Decodes the bytes as UTF-8 and hands off to the QString overload.
TextBuilder &TextBuilder::operator<<(const char *text) { return *this << QString::fromUtf8(text); }

TextBuilder &TextBuilder::operator<<(const QString &text)
{
    // Appends at the end, so location() read before this call is where the piece starts.
    m_text.append(AttributedString(text));
    return *this;
}

TextBuilder &TextBuilder::operator<<(const std::shared_ptr<ControlTag> &tag)
{
    m_text.append(AttributedString::withAttachment(tag));
    return *this;
}

// Each field that is set switches its option on and stores the value; voice is a pointer, so null
// counts as unset.
std::shared_ptr<CustomTagTemplate> customTemplate(const CustomSettings &s)
{
    auto t = std::make_shared<CustomTagTemplate>();
    // Text mode is switched off first so that it stays off unless characterMode is given.
    t->setTextModeEnabled(false);
    if (s.language) {
        t->setLanguageEnabled(true);
        t->setLanguageCode(*s.language);
    }
    if (s.voice) {
        t->setVoiceEnabled(true);
        t->setVoiceIdentifier(s.voice);
    }
    if (s.characterMode) {
        t->setTextModeEnabled(true);
        t->setCharacterByCharacterMode(*s.characterMode);
    }
    if (s.rate) {
        t->setRateEnabled(true);
        t->setRate(*s.rate);
    }
    if (s.volume) {
        t->setVolumeEnabled(true);
        t->setVolume(*s.volume);
    }
    if (s.silence) {
        t->setSilenceEnabled(true);
        t->setSilence(*s.silence);
    }
    return t;
}

// Same pairing as tagPair, but both tags come from one template: the closing tag reuses the
// opening tag's value and takes its id, so the two carry one id.
std::pair<std::shared_ptr<CustomTag>, std::shared_ptr<CustomTag>> customPair(const std::shared_ptr<CustomTagTemplate> &t)
{
    auto opening = std::make_shared<CustomTag>(t, ControlTagScopeLocalBegin);
    auto closing = std::make_shared<CustomTag>(t, ControlTagScopeLocalEnd);
    closing->reuseValueFromTag(opening);
    closing->setTagId(opening->tagId());
    return {opening, closing};
}

std::unique_ptr<SpokenTextProcessor> process(const AttributedString &text, const std::shared_ptr<TableVoices> &voices,
                                             SpeechPlayMode mode, std::shared_ptr<SpeechPronunciationsSource> pronunciations,
                                             bool ignoreTags, bool autoDetection, const LanguageIdentifier *identifier)
{
    return SpokenTextProcessor::create(&text, mode, ignoreTags, autoDetection, voices, std::move(pronunciations),
                                       identifier);
}

// Values go through QString::number, so 0.75 prints "0.75" and 180 prints "180".
QStringList runs(const std::vector<SpeechAttributeRange<double>> &ranges) { return printRuns(ranges, number); }

QStringList runs(const std::vector<SpeechAttributeRange<bool>> &ranges)
{
    return printRuns(ranges, [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); });
}

QStringList runs(const std::vector<SpeechAttributeRange<QString>> &ranges)
{
    return printRuns(ranges, [](const QString &code) { return code; });
}

QStringList runs(const std::vector<SpeechAttributeRange<OVVoiceIdentifierPtr>> &ranges)
{
    // A null identifier prints as "none", so unresolved voice runs stay visible in the list.
    return printRuns(ranges, [](const OVVoiceIdentifierPtr &id) { return id ? id->voiceName() : QStringLiteral("none"); });
}

// One entry per processed segment, named by its voice, or "none" when the segment has no voice
// identifier.
QStringList segments(const SpokenTextProcessor &processor)
{
    QStringList out;
    for (const ProcessedTextSegment &s : processor.processedTextSegments())
        out << QStringLiteral("%1@%2+%3")
                   .arg(s.voiceIdentifier ? s.voiceIdentifier->voiceName() : QStringLiteral("none"))
                   .arg(s.range.location)
                   .arg(s.range.length);
    return out;
}

} // namespace orvane::test
