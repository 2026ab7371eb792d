/*
 * Implements the immutable pronunciation entry. create() rejects only a null original text,
 * fromDictionary() reads the stored map form and dictionaryRepresentation() writes it back.
 * Equality compares original text, then custom text with empty and none alike, then voice. The
 * leading word key is computed lazily, once.
 */
#include "Pronunciation.h"

#include "platform/foundation/Format.h"
#include "platform/text/TextBoundaries.h"

#include <QStringView>

namespace orvane {

using platform::TextBoundaries;
using platform::TextUnit;

namespace {

// Scans code points rather than UTF-16 units, so an upper-case letter outside the basic plane
// counts too; isCaseInsensitive() is then false for "OK" and true for "ok" or "42".
bool hasUpperCaseLetter(const QString &text)
{
    for (const char32_t codePoint : QStringView(text).toUcs4()) {
        if (QChar::category(codePoint) == QChar::Letter_Uppercase)
            return true;
    }
    return false;
}

/// The string held under `key`, or a null string when absent or of another type.
QString stringEntry(const QVariantMap &dictionary, const QString &key)
{
    const auto it = dictionary.constFind(key);
    if (it == dictionary.constEnd() || it->typeId() != QMetaType::QString)
        return {};
    const QString value = it->toString();
    // A null result is turned into an empty non-null string, so create() keeps an empty original
    // text and an empty custom text is not read as none.
    return value.isNull() ? QString(u""_qs) : value; // present but empty stays "present"
}

} // namespace

Pronunciation::Pronunciation(QString originalText, QString customPronunciation, OVVoiceIdentifierPtr voiceIdentifier)
    : m_originalText(std::move(originalText)), m_customPronunciation(std::move(customPronunciation)),
      m_voiceIdentifier(std::move(voiceIdentifier)), m_isCaseInsensitive(!hasUpperCaseLetter(m_originalText))
{
}

PronunciationPtr Pronunciation::create(const QString &originalText, const QString &customPronunciation,
                                       OVVoiceIdentifierPtr voiceIdentifier)
{
    // An empty original text is accepted; only a null one, meaning the key was missing or not a
    // string, yields no entry.
    if (originalText.isNull())
        return nullptr;
    return PronunciationPtr(new Pronunciation(originalText, customPronunciation, std::move(voiceIdentifier)));
}

PronunciationPtr Pronunciation::fromDictionary(const QVariantMap &dictionary)
{
    OVVoiceIdentifierPtr voice;
    const auto voiceEntry = dictionary.constFind(VoiceIdentifierKey);
    // Any other type leaves the voice null, so the entry applies to every voice of the language.
    if (voiceEntry != dictionary.constEnd() && voiceEntry->typeId() == QMetaType::QVariantMap)
        voice = OVVoiceIdentifier::fromDictionary(voiceEntry->toMap());
    const QString original = stringEntry(dictionary, OriginalTextKey);
    const QString custom = stringEntry(dictionary, CustomPronunciationKey);
    // Texts that a property list cannot hold would make every later save of the
    // language fail; such entries are not taken in.
    if (original.contains(QChar(0)) || custom.contains(QChar(0)))
        return nullptr;
    return create(original, custom, std::move(voice));
}

QVariantMap Pronunciation::dictionaryRepresentation() const
{
    QVariantMap dictionary{{OriginalTextKey, m_originalText}};
    // A null custom text is left out, while an empty one is written and stringEntry reads it back
    // as empty again.
    if (!m_customPronunciation.isNull())
        dictionary.insert(CustomPronunciationKey, m_customPronunciation);
    if (m_voiceIdentifier)
        dictionary.insert(VoiceIdentifierKey, m_voiceIdentifier->dictionaryRepresentation());
    return dictionary;
}

bool Pronunciation::hasSameVoiceAs(const Pronunciation &other) const
{
    return OVVoiceIdentifier::equal(m_voiceIdentifier, other.m_voiceIdentifier);
}

bool Pronunciation::isEqual(const Pronunciation *other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    if (m_originalText != other->m_originalText)
        return false;
    // For example, a null and an empty custom pronunciation compare equal here, but "x" and "" do
    // not.
    const bool bothEmpty = m_customPronunciation.isEmpty() && other->m_customPronunciation.isEmpty();
    if (!bothEmpty && m_customPronunciation != other->m_customPronunciation)
        return false;
    return hasSameVoiceAs(*other);
}

bool Pronunciation::equal(const PronunciationPtr &a, const PronunciationPtr &b)
{
    // A null pointer against a set one is unequal; two nulls are equal.
    if (!a || !b)
        return !a && !b;
    return a->isEqual(b.get());
}

QString Pronunciation::description() const
{
    const QString voice = m_voiceIdentifier ? m_voiceIdentifier->description() : QString();
    return platform::formatString(u"OriginalText - '%@'  CustomPronunciation - '%@'  VoiceIdentifier - %@"_qs,
                                  {m_originalText, m_customPronunciation, voice});
}

std::optional<QSet<QString>> Pronunciation::uniqueOriginalTextFromPronunciationsArray(const PronunciationList &list)
{
    QSet<QString> texts;
    for (const PronunciationPtr &entry : list) {
        if (entry)
            texts.insert(entry->originalText());
    }
    if (texts.isEmpty())
        return std::nullopt;
    return texts;
}

const QString &Pronunciation::leadingWordKey() const
{
    // call_once makes the lazy fill safe when the shared const entry is read from several threads;
    // later calls just return the cached key.
    std::call_once(m_keyOnce, [this] {
        const platform::Range whole{0, static_cast<uint64_t>(m_originalText.size())};
        TextBoundaries::enumerate(m_originalText, whole, TextUnit::Words, platform::TextDirection::Forward,
                                  [this](const platform::TextSegment &word) {
                                      // Only a word starting at offset 0 sets the key: "New York"
                                      // gives "new", while " New" leaves it empty.
                                      if (word.range.location == 0)
                                          m_leadingWordKey = m_originalText.left(word.range.length).toLower();
                                      return false; // only the first word counts
                                  });
    });
    return m_leadingWordKey;
}

} // namespace orvane
