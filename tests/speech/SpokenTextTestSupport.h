#pragma once
// Doubles for the spoken-text processor tests: a table of installed voices and
// languages, a pronunciation list, and a builder of tagged text.
//
// Voices: Alex (en_US), Daniel (en_GB), Thomas (fr_FR), Anna (de_DE).
// Languages: en (Alex, 180 wpm, 0.75), fr (Thomas, 200 wpm, 0.5), de (Anna,
// 160 wpm, 1.0); the default language is en.
#include "platform/foundation/AttributedString.h"
#include "speech/SpeechPronunciationsSource.h"
#include "speech/SpeechVoicesSource.h"
#include "speech/SpokenTextProcessor.h"
#include "tags/ControlTag.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <ostream>
#include <utility>

// Readable failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace orvane {
class CustomTag;
class CustomTagTemplate;
}

namespace orvane::test {

class TableVoices final : public SpeechVoicesSource {
public:
    TableVoices();
    TTSLanguagePtr defaultLanguage() override { return m_languages.value(QStringLiteral("en")); }
    TTSLanguagePtr languageForLanguageCode(const QString &code) override { return m_languages.value(code); }
    TTSVoicePtr voiceWithIdentifier(const OVVoiceIdentifierPtr &identifier) override;
    QStringList activeLanguageCodes() override { return {QStringLiteral("en"), QStringLiteral("fr")}; }

    TTSVoicePtr voice(const QString &name) const { return m_voices.value(name); }
    /// The identifier of an installed voice by name.
    OVVoiceIdentifierPtr id(const QString &name) const;
    TTSLanguagePtr language(const QString &code) const { return m_languages.value(code); }
    int voiceLookups = 0;

private:
    QHash<QString, TTSVoicePtr> m_voices;
    QHash<QString, TTSLanguagePtr> m_languages;
};

class ListPronunciations final : public SpeechPronunciationsSource {
public:
    PronunciationList pronunciationsForVoice(const TTSVoicePtr &) override
    {
        ++calls;
        return entries;
    }
    PronunciationList entries;
    int calls = 0;
};

/// A voice identifier of a voice that is not installed.
OVVoiceIdentifierPtr missingVoiceId();

/// Tagged text: `TextBuilder b; b << "Hello " << tag << "world"; b.text()`.
class TextBuilder {
public:
    TextBuilder &operator<<(const char *text);
    TextBuilder &operator<<(const QString &text);
    TextBuilder &operator<<(const std::shared_ptr<ControlTag> &tag);
    /// The location the next piece will get.
    uint64_t location() const { return m_text.length(); }
    const platform::AttributedString &text() const { return m_text; }

private:
    platform::AttributedString m_text;
};

/// A local pair of tags of one class: the closing tag shares the opening tag's
/// id and value box.
template <class Tag, class... Args>
std::pair<std::shared_ptr<Tag>, std::shared_ptr<Tag>> tagPair(Args &&...args)
{
    auto opening = std::make_shared<Tag>(args..., ControlTagScopeLocalBegin);
    auto closing = std::make_shared<Tag>(args..., ControlTagScopeLocalEnd);
    closing->reuseValueFromTag(opening);
    closing->setTagId(opening->tagId());
    return {opening, closing};
}

template <class Tag, class... Args>
std::shared_ptr<Tag> globalTag(Args &&...args)
{
    return std::make_shared<Tag>(args..., ControlTagScopeGlobal);
}

/// Settings of a custom tag template; unset ones stay disabled.
struct CustomSettings {
    std::optional<QString> language;
    OVVoiceIdentifierPtr voice;
    std::optional<bool> characterMode;
    std::optional<double> rate;
    std::optional<double> volume;
    std::optional<uint64_t> silence;
};
std::shared_ptr<CustomTagTemplate> customTemplate(const CustomSettings &settings);
std::pair<std::shared_ptr<CustomTag>, std::shared_ptr<CustomTag>> customPair(const std::shared_ptr<CustomTagTemplate> &t);

/// A processor over the table voices (and pronunciations when given).
std::unique_ptr<SpokenTextProcessor> process(const platform::AttributedString &text,
                                             const std::shared_ptr<TableVoices> &voices,
                                             SpeechPlayMode mode = SpeechPlayModeNormal,
                                             std::shared_ptr<SpeechPronunciationsSource> pronunciations = nullptr,
                                             bool ignoreTags = false, bool autoDetection = false,
                                             const platform::LanguageIdentifier *identifier = nullptr);

/// "value@location+length" for every run of a list, for compact comparisons.
QStringList runs(const std::vector<SpeechAttributeRange<double>> &ranges);
QStringList runs(const std::vector<SpeechAttributeRange<bool>> &ranges);
QStringList runs(const std::vector<SpeechAttributeRange<QString>> &ranges);
/// Voice runs and segments with voice names.
QStringList runs(const std::vector<SpeechAttributeRange<OVVoiceIdentifierPtr>> &ranges);
QStringList segments(const SpokenTextProcessor &processor);

} // namespace orvane::test
