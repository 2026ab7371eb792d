#pragma once
// One custom pronunciation: a text of the user's documents and the replacement
// handed to the synthesizer instead (it may carry embedded speech commands),
// optionally limited to one voice of the language.
//
// An immutable value shared as std::shared_ptr<const Pronunciation> ("a copy is
// the same object"); "no entry" is a null pointer. Safe to read from any thread.
#include "tags/OVVoiceIdentifier.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

namespace orvane {

class Pronunciation;
using PronunciationPtr = std::shared_ptr<const Pronunciation>;
/// A language's list of entries, in the user's order.
using PronunciationList = QList<PronunciationPtr>;

class Pronunciation final : public std::enable_shared_from_this<Pronunciation> {
public:
    static inline const QString OriginalTextKey = QStringLiteral("OriginalText");
    static inline const QString CustomPronunciationKey = QStringLiteral("CustomPronunciation");
    static inline const QString VoiceIdentifierKey = QStringLiteral("VoiceIdentifier");

    /// A new entry; null when the original text is null. A null custom
    /// pronunciation means "none"; a null voice means every voice of the language.
    static PronunciationPtr create(const QString &originalText, const QString &customPronunciation,
                                   OVVoiceIdentifierPtr voiceIdentifier);
    /// From the dictionary form. Null when "OriginalText" is missing or not a
    /// string, and when a text holds a NUL character (a property list cannot
    /// store it). A "CustomPronunciation" that is not a string counts as absent;
    /// a "VoiceIdentifier" that names no voice gives an entry for every voice.
    static PronunciationPtr fromDictionary(const QVariantMap &dictionary);

    const QString &originalText() const { return m_originalText; }
    /// Null when the entry has no replacement.
    const QString &customPronunciation() const { return m_customPronunciation; }
    /// Null for an entry valid for every voice of its language.
    const OVVoiceIdentifierPtr &voiceIdentifier() const { return m_voiceIdentifier; }
    /// True exactly when the original text holds no upper-case letter.
    bool isCaseInsensitive() const { return m_isCaseInsensitive; }

    /// "OriginalText" always; "CustomPronunciation" and "VoiceIdentifier" when set.
    QVariantMap dictionaryRepresentation() const;

    /// Equal original texts, equal custom pronunciations (empty and none are the
    /// same) and equal voices (two missing voices are the same).
    bool isEqual(const Pronunciation *other) const;
    /// Both null, or both set and equal.
    static bool equal(const PronunciationPtr &a, const PronunciationPtr &b);
    /// Both without a voice, or both with equal voice identifiers.
    bool hasSameVoiceAs(const Pronunciation &other) const;

    /// "OriginalText - '…'  CustomPronunciation - '…'  VoiceIdentifier - …"
    QString description() const;

    /// The distinct original texts of the entries; none when the list is empty.
    static std::optional<QSet<QString>> uniqueOriginalTextFromPronunciationsArray(const PronunciationList &list);

    /// For matching: the lower-cased first word of the original text when the text
    /// begins with a word; empty when it begins with a space, punctuation or a
    /// symbol, or has no word at all. Worked out once, on first use.
    const QString &leadingWordKey() const;

private:
    Pronunciation(QString originalText, QString customPronunciation, OVVoiceIdentifierPtr voiceIdentifier);

    const QString m_originalText;
    const QString m_customPronunciation;
    const OVVoiceIdentifierPtr m_voiceIdentifier;
    const bool m_isCaseInsensitive;
    mutable std::once_flag m_keyOnce;
    mutable QString m_leadingWordKey;
};

} // namespace orvane
