#include "PronunciationRunMatcher.h"

#include "PronunciationsUtils.h"
#include "platform/foundation/TextAttachment.h"
#include "platform/text/TextBoundaries.h"

#include <QRandomGenerator>

#include <algorithm>

namespace orvane {

using platform::Range;

namespace {

/// Lower case without allocating for ASCII words.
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

/// Whether a match ending at `end` ends at a word's end or between words: the
/// first word from `current` on that ends after `end` must not start before it.
bool endsOnWordBoundary(uint64_t end, const QList<Range> &words, qsizetype current)
{
    for (qsizetype i = std::max<qsizetype>(current, 0); i < words.size(); ++i) {
        const Range word = words.at(i);
        if (end < word.end())
            return end <= word.location;
        if (end == word.end())
            return true;
    }
    return true;
}

} // namespace

size_t PronunciationRunMatcher::WordHash::operator()(const QString &word) const noexcept
{
    static const uint64_t seed = QRandomGenerator::system()->generate64();
    uint64_t hash = 14695981039346656037ull ^ seed;
    for (const QChar c : word) {
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

void PronunciationRunMatcher::tryEntries(const PronunciationList &entries, uint64_t location, qsizetype wordIndex)
{
    const QStringView rest = QStringView(m_text).mid(static_cast<qsizetype>(location));
    for (const PronunciationPtr &entry : entries) {
        const QString &original = entry->originalText();
        if (original.isEmpty() || original.size() > rest.size())
            continue;
        const Qt::CaseSensitivity cs = entry->isCaseInsensitive() ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (rest.first(original.size()).compare(original, cs) != 0)
            continue;
        const Range found{location, static_cast<uint64_t>(original.size())};
        if (endsOnWordBoundary(found.end(), *m_words, wordIndex))
            m_candidates.append(AppliedPronunciation(found, entry));
    }
}

const PronunciationRunMatcher::Index &PronunciationRunMatcher::indexFor(const PronunciationList &entries)
{
    const void *key = entries.constData();
    if (const auto it = m_indexes.find(key); it != m_indexes.end())
        return it->second;
    Index index;
    for (const PronunciationPtr &entry : entries) {
        if (!entry)
            continue;
        const QString &word = entry->leadingWordKey();
        if (word.isEmpty())
            index.unkeyed.append(entry);
        else
            index.keyed[word].append(entry);
    }
    return m_indexes.emplace(key, std::move(index)).first->second;
}

bool PronunciationRunMatcher::isBoundedByAttachments(Range run) const
{
    const uint64_t length = static_cast<uint64_t>(m_text.size());
    const bool startBounded =
        run.location == 0 || m_text.at(static_cast<qsizetype>(run.location - 1)).unicode() == platform::TextAttachment::Character;
    const bool endBounded =
        run.end() >= length || m_text.at(static_cast<qsizetype>(run.end())).unicode() == platform::TextAttachment::Character;
    return startBounded && endBounded;
}

AppliedPronunciationList PronunciationRunMatcher::match(const PronunciationList &entries, Range run)
{
    if (entries.isEmpty() || run.length == 0 || run.end() > static_cast<uint64_t>(m_text.size()))
        return {};
    if (!isBoundedByAttachments(run)) {
        return PronunciationsUtils::appliedPronunciations(
            entries, m_text.mid(static_cast<qsizetype>(run.location), static_cast<qsizetype>(run.length)));
    }
    if (!m_words) {
        m_words.emplace();
        m_words->reserve(m_text.size() / 6);
        platform::TextBoundaries::enumerate(m_text, Range{0, static_cast<uint64_t>(m_text.size())},
                                            platform::TextUnit::Words, platform::TextDirection::Forward,
                                            [this](const platform::TextSegment &word) {
                                                m_words->append(word.range);
                                                return true;
                                            });
    }
    const QList<Range> &words = *m_words;
    const Index &index = indexFor(entries);

    // The same walk as over the run's own string: entries that begin with a word
    // are tried at that word, the others at each non-space character between words.
    const auto first = std::lower_bound(words.begin(), words.end(), run.location,
                                        [](const Range &w, uint64_t l) { return w.location < l; });
    m_candidates.clear();
    uint64_t scan = run.location;
    for (qsizetype i = first - words.begin(); i < words.size() && words.at(i).end() <= run.end(); ++i) {
        const Range word = words.at(i);
        if (!index.unkeyed.isEmpty()) {
            for (uint64_t position = scan; position < word.location; ++position) {
                if (!m_text.at(static_cast<qsizetype>(position)).isSpace())
                    tryEntries(index.unkeyed, position, i);
            }
        }
        lowerCaseInto(QStringView(m_text).mid(static_cast<qsizetype>(word.location), static_cast<qsizetype>(word.length)),
                      m_lowerWord);
        if (const auto it = index.keyed.find(m_lowerWord); it != index.keyed.end())
            tryEntries(it->second, word.location, i);
        scan = word.end();
    }
    if (m_candidates.isEmpty())
        return {};
    // Matches of the run's own string cannot reach past it. Candidates come in
    // text order; when none overlaps another, every one is accepted.
    AppliedPronunciationList inside;
    inside.reserve(m_candidates.size());
    bool overlapping = false;
    uint64_t reached = 0;
    for (const AppliedPronunciation &candidate : std::as_const(m_candidates)) {
        if (candidate.range().end() > run.end() || candidate.range().length == 0)
            continue;
        const Range relative{candidate.range().location - run.location, candidate.range().length};
        overlapping = overlapping || relative.location < reached;
        reached = std::max(reached, relative.end());
        inside.append(AppliedPronunciation(relative, candidate.pronunciation()));
    }
    return overlapping ? PronunciationsUtils::nonOverlapedAppliedPronunciations(inside) : inside;
}

} // namespace orvane
