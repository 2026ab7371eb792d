#include "PronunciationsUtils.h"

#include "platform/text/TextBoundaries.h"

#include <QRandomGenerator>
#include <QStringView>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace orvane {

using platform::Range;

namespace {

/// Whether a match ending at `end` ends at a word's end or between words: walk
/// the words from `current` on; the first one that ends after `end` must not
/// have started before it.
bool endsOnWordBoundary(uint64_t end, const QList<Range> &tokens, qsizetype current)
{
    for (qsizetype i = std::max<qsizetype>(current, 0); i < tokens.size(); ++i) {
        const Range token = tokens.at(i);
        if (end < token.end())
            return end <= token.location;
        if (end == token.end())
            return true;
    }
    return true; // past the last word
}

/// Priority of two candidates: true when `a` goes before `b`.
bool hasPriority(const AppliedPronunciation &a, const AppliedPronunciation &b)
{
    const Pronunciation &pa = *a.pronunciation();
    const Pronunciation &pb = *b.pronunciation();
    if (pa.originalText().size() != pb.originalText().size())
        return pa.originalText().size() > pb.originalText().size();
    if (a.range().location != b.range().location)
        return a.range().location < b.range().location;
    const bool aVoice = pa.voiceIdentifier() != nullptr;
    const bool bVoice = pb.voiceIdentifier() != nullptr;
    if (aVoice != bVoice)
        return aVoice;
    return !pa.isCaseInsensitive() && pb.isCaseInsensitive();
}

/// FNV-1a over the UTF-16 units from a per-process random start: the first words
/// looked up are short, and Qt's string hash costs more than the rest of a
/// word's matching together. The random start keeps imported entries from being
/// chosen to collide.
struct FirstWordHash {
    size_t operator()(const QString &word) const noexcept
    {
        static const uint64_t seed = QRandomGenerator::system()->generate64();
        uint64_t hash = 14695981039346656037ull ^ seed;
        for (const QChar c : word) {
            hash ^= c.unicode();
            hash *= 1099511628211ull;
        }
        return static_cast<size_t>(hash);
    }
};

/// Puts the lower-cased `word` into `buffer`, reusing its storage for the common
/// case of ASCII words (QString::toLower would allocate for every word).
void lowerCaseInto(QStringView word, QString &buffer)
{
    buffer.resize(word.size());
    QChar *out = buffer.data();
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        if (c >= 0x80) {
            buffer = word.toString().toLower();
            return;
        }
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
}

} // namespace

AppliedPronunciationList PronunciationsUtils::appliedPronunciationForString(const QString &string, uint64_t location,
                                                                            const PronunciationList &pronunciations,
                                                                            const QList<Range> &tokensRanges,
                                                                            qsizetype currentTokensRangeIndex)
{
    AppliedPronunciationList matches;
    const uint64_t size = static_cast<uint64_t>(string.size());
    if (location >= size)
        return matches;
    const QStringView rest = QStringView(string).mid(static_cast<qsizetype>(location));
    for (const PronunciationPtr &entry : pronunciations) {
        if (!entry)
            continue;
        const QString &original = entry->originalText();
        if (original.isEmpty() || original.size() > rest.size())
            continue;
        const Qt::CaseSensitivity cs = entry->isCaseInsensitive() ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (rest.first(original.size()).compare(original, cs) != 0)
            continue;
        const Range found{location, static_cast<uint64_t>(original.size())};
        if (endsOnWordBoundary(found.end(), tokensRanges, currentTokensRangeIndex))
            matches.append(AppliedPronunciation(found, entry));
    }
    return matches;
}

AppliedPronunciationList PronunciationsUtils::appliedPronunciations(const PronunciationList &pronunciations,
                                                                    const QString &string)
{
    if (pronunciations.isEmpty())
        return {};
    QList<Range> tokens;
    for (const platform::TextSegment &word : platform::TextBoundaries::segments(string, platform::TextUnit::Words))
        tokens.append(word.range);
    if (tokens.isEmpty())
        return {};

    // Entries that begin with a word are found through that word; the others are
    // tried at the separators between words.
    std::unordered_map<QString, PronunciationList, FirstWordHash> keyed;
    PronunciationList unkeyed;
    for (const PronunciationPtr &entry : pronunciations) {
        if (!entry)
            continue;
        const QString &key = entry->leadingWordKey();
        if (key.isEmpty())
            unkeyed.append(entry);
        else
            keyed[key].append(entry);
    }

    AppliedPronunciationList candidates;
    QString word;
    uint64_t scan = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Range token = tokens.at(i);
        if (!unkeyed.isEmpty()) {
            for (uint64_t position = scan; position < token.location; ++position) {
                if (string.at(static_cast<qsizetype>(position)).isSpace())
                    continue;
                candidates += appliedPronunciationForString(string, position, unkeyed, tokens, i);
            }
        }
        lowerCaseInto(QStringView(string).mid(static_cast<qsizetype>(token.location),
                                              static_cast<qsizetype>(token.length)),
                      word);
        if (const auto it = keyed.find(word); it != keyed.end())
            candidates += appliedPronunciationForString(string, token.location, it->second, tokens, i);
        scan = token.end();
    }
    return nonOverlapedAppliedPronunciations(candidates);
}

AppliedPronunciationList PronunciationsUtils::nonOverlapedAppliedPronunciations(
    const AppliedPronunciationList &candidates)
{
    AppliedPronunciationList ordered;
    ordered.reserve(candidates.size());
    for (const AppliedPronunciation &candidate : candidates) {
        if (candidate.pronunciation() && candidate.range().length > 0)
            ordered.append(candidate);
    }
    std::stable_sort(ordered.begin(), ordered.end(), hasPriority);

    AppliedPronunciationList accepted;
    std::map<uint64_t, uint64_t> covered; // start → end of the accepted ranges, which never overlap
    for (const AppliedPronunciation &candidate : std::as_const(ordered)) {
        const uint64_t start = candidate.range().location;
        const uint64_t end = candidate.range().end();
        auto next = covered.lower_bound(start);
        if (next != covered.end() && next->first < end)
            continue;
        if (next != covered.begin() && std::prev(next)->second > start)
            continue;
        covered.emplace(start, end);
        accepted.append(candidate);
    }
    return accepted;
}

} // namespace orvane
