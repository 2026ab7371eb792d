#include "PronunciationRunMatcher.h"

#include "PronunciationsUtils.h"
#include "platform/foundation/TextAttachment.h"
#include "platform/text/Latin1WordBreaks.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

namespace orvane {

using platform::Range;

namespace {

/// `text` equals `original`, ignoring case when asked; ASCII texts are compared
/// here, others by Qt's comparison.
bool sameText(QStringView text, const QString &original, Qt::CaseSensitivity cs)
{
    if (cs == Qt::CaseSensitive)
        return text == QStringView(original);
    const QChar *a = text.data();
    const QChar *b = original.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            return text.compare(original, Qt::CaseInsensitive) == 0;
        x = x >= u'A' && x <= u'Z' ? char16_t(x + 32) : x;
        y = y >= u'A' && y <= u'Z' ? char16_t(y + 32) : y;
        if (x != y)
            return false;
    }
    return true;
}

/// Whether every unit is ASCII: no early exit, so that the loop is vectorized.
bool isAscii(QStringView text)
{
    char16_t seen = 0;
    for (const QChar c : text)
        seen |= c.unicode();
    return seen < 0x80;
}

} // namespace

PronunciationRunMatcher::PronunciationRunMatcher(const QString &text) : m_text(text) {}

PronunciationRunMatcher::~PronunciationRunMatcher() = default;

bool PronunciationRunMatcher::endsOnWordBoundary(uint64_t end, size_t wordIndex) const
{
    // Past the run's last word: the text's next word starts after the attachment
    // that ends the run, so after any match inside it.
    for (size_t i = wordIndex; i < m_words.size(); ++i) {
        const Range &next = m_words[i];
        if (end < next.end())
            return end <= next.location;
        if (end == next.end())
            return true;
    }
    return true;
}

void PronunciationRunMatcher::collectWords(Range run)
{
    m_words.clear();
    const QStringView piece =
        QStringView(m_text).mid(static_cast<qsizetype>(run.location), static_cast<qsizetype>(run.length));
    if (platform::appendLatin1Words(piece, run.location, m_words))
        return;
    if (!m_cursor)
        m_cursor.emplace(m_text);
    m_cursor->seek(run.location);
    while (const std::optional<Range> word = m_cursor->next()) {
        if (word->end() > run.end())
            break;
        m_words.push_back(*word);
    }
}

uint64_t PronunciationRunMatcher::wordHash(QStringView word, uint64_t seed)
{
    // Four UTF-16 units at a time, each with bit 5 set: a capital hashes as its
    // small letter (as do a few other pairs of characters, which the comparison
    // of keys tells apart). Lookups take the top bits, which every unit reaches.
    constexpr uint64_t Fold = 0x0020002000200020ull;
    constexpr uint64_t Mix = 0x9E3779B97F4A7C15ull;
    const char16_t *units = word.utf16();
    const qsizetype size = word.size();
    uint64_t hash = seed ^ uint64_t(size);
    const auto add = [&hash](uint64_t chunk) {
        hash = (hash ^ (chunk | Fold)) * Mix;
        hash ^= hash >> 32;
    };
    const auto load = [units](qsizetype at) {
        uint64_t chunk;
        std::memcpy(&chunk, units + at, sizeof chunk);
        return chunk;
    };
    if (size < 4) {
        uint64_t chunk = 0;
        for (qsizetype i = 0; i < size; ++i)
            chunk |= uint64_t(units[i]) << (16 * i);
        add(chunk);
    } else {
        qsizetype at = 0;
        for (; at + 4 <= size; at += 4)
            add(load(at));
        // The last units are read as the four that end the word (an
        // overlapping read: no partial copy, which would stall the load).
        if (at < size)
            add(load(size - 4));
    }
    return hash * Mix;
}

size_t PronunciationRunMatcher::signatureBit(QStringView word)
{
    if (word.isEmpty())
        return 0;
    const auto fold = [](char16_t u) { return uint64_t(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u); };
    const uint64_t signature = (fold(word.front().unicode()) << 32) ^ (fold(word.back().unicode()) << 8) ^
                               uint64_t(word.size());
    return size_t((signature * 0x9E3779B97F4A7C15ull) >> 48); // 16 bits
}

const PronunciationList *PronunciationRunMatcher::Index::find(QStringView word) const
{
    if (table.empty())
        return nullptr;
    const size_t bit = signatureBit(word);
    if (!(signatures[bit / 64] & (uint64_t(1) << (bit % 64))))
        return nullptr;
    const size_t mask = table.size() - 1;
    const uint64_t hash = wordHash(word, seed);
    for (size_t i = size_t(hash >> shift);; i = (i + 1) & mask) {
        const Slot slot = table[i];
        if (slot.key == 0)
            return nullptr;
        if (slot.check != uint32_t(hash))
            continue;
        const QString &key = keys.at(slot.key - 1);
        if (key.size() != word.size())
            continue;
        // Keys are lower case; the word's ASCII capitals are folded to match them.
        bool same = true;
        for (qsizetype c = 0; same && c < word.size(); ++c) {
            const char16_t u = word[c].unicode();
            same = key[c].unicode() == (u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
        }
        if (same)
            return &lists[slot.key - 1];
    }
}

void PronunciationRunMatcher::tryEntries(const PronunciationList &entries, uint64_t location, size_t wordIndex,
                                         Range run, std::vector<AppliedPronunciation> &matches) const
{
    const QStringView rest = QStringView(m_text).mid(static_cast<qsizetype>(location));
    for (const PronunciationPtr &entry : entries) {
        const QString &original = entry->originalText();
        if (original.isEmpty() || original.size() > rest.size())
            continue;
        const Qt::CaseSensitivity cs = entry->isCaseInsensitive() ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (!sameText(rest.first(original.size()), original, cs))
            continue;
        // Matches of the run's own string cannot reach past it.
        const uint64_t end = location + static_cast<uint64_t>(original.size());
        if (end <= run.end() && endsOnWordBoundary(end, wordIndex))
            matches.emplace_back(Range{location - run.location, end - location}, entry);
    }
}

const PronunciationRunMatcher::Index &PronunciationRunMatcher::indexFor(const PronunciationList &entries)
{
    const void *key = entries.constData();
    if (const auto it = m_indexes.find(key); it != m_indexes.end())
        return it->second;
    Index index;
    QHash<QString, qsizetype> positions;
    for (const PronunciationPtr &entry : entries) {
        if (!entry)
            continue;
        const QString &word = entry->leadingWordKey();
        if (word.isEmpty()) {
            index.unkeyed.append(entry);
            continue;
        }
        auto at = positions.find(word);
        if (at == positions.end()) {
            at = positions.insert(word, index.keys.size());
            index.keys.append(word);
            index.lists.emplace_back();
        }
        index.lists[size_t(*at)].append(entry);
    }
    if (!index.keys.isEmpty()) {
        // Seeded per process, so that imported entries cannot be chosen to collide.
        static const uint64_t seed = QRandomGenerator::system()->generate64();
        index.seed = seed;
        size_t size = 16;
        index.shift = 60;
        while (size < size_t(index.keys.size()) * 4) {
            size *= 2;
            --index.shift;
        }
        index.table.assign(size, Index::Slot());
        index.signatures.assign(65536 / 64, 0);
        for (qsizetype k = 0; k < index.keys.size(); ++k) {
            const uint64_t hash = wordHash(index.keys.at(k), index.seed);
            size_t i = size_t(hash >> index.shift);
            while (index.table[i].key != 0)
                i = (i + 1) & (size - 1);
            index.table[i] = Index::Slot{uint32_t(k + 1), uint32_t(hash)};
            const size_t bit = signatureBit(index.keys.at(k));
            index.signatures[bit / 64] |= uint64_t(1) << (bit % 64);
        }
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
    std::vector<AppliedPronunciation> matches;
    match(entries, run, matches);
    return AppliedPronunciationList(matches.cbegin(), matches.cend());
}

void PronunciationRunMatcher::match(const PronunciationList &entries, Range run,
                                    std::vector<AppliedPronunciation> &matches)
{
    if (entries.isEmpty() || run.length == 0 || run.end() > static_cast<uint64_t>(m_text.size()))
        return;
    const size_t first = matches.size();
    // Accepted matches never overlap, so no two share a location: sorted by
    // location, the order is the same whatever order they were found in.
    const auto appendInTextOrder = [&](AppliedPronunciationList accepted) {
        std::sort(accepted.begin(), accepted.end(), [](const AppliedPronunciation &a, const AppliedPronunciation &b) {
            return a.range().location < b.range().location;
        });
        matches.insert(matches.end(), accepted.cbegin(), accepted.cend());
    };
    if (!isBoundedByAttachments(run)) {
        appendInTextOrder(PronunciationsUtils::appliedPronunciations(
            entries, m_text.mid(static_cast<qsizetype>(run.location), static_cast<qsizetype>(run.length))));
        return;
    }
    collectWords(run);
    const Index &index = indexFor(entries);

    // The same walk as over the run's own string: entries that begin with a word
    // are tried at that word, the others at each non-space character between words.
    // In an ASCII run (most runs of most texts) no word needs a full lower-casing.
    const bool asciiRun =
        isAscii(QStringView(m_text).mid(static_cast<qsizetype>(run.location), static_cast<qsizetype>(run.length)));
    uint64_t scan = run.location;
    for (size_t i = 0; i < m_words.size(); ++i) {
        const Range word = m_words[i];
        if (!index.unkeyed.isEmpty()) {
            for (uint64_t position = scan; position < word.location; ++position) {
                if (!m_text.at(static_cast<qsizetype>(position)).isSpace())
                    tryEntries(index.unkeyed, position, i, run, matches);
            }
        }
        const QStringView text = QStringView(m_text).mid(static_cast<qsizetype>(word.location),
                                                          static_cast<qsizetype>(word.length));
        const PronunciationList *found = nullptr;
        if (asciiRun || isAscii(text)) {
            found = index.find(text);
        } else {
            m_lowerWord = text.toString().toLower();
            found = index.find(m_lowerWord);
        }
        if (found)
            tryEntries(*found, word.location, i, run, matches);
        scan = word.end();
    }
    // Candidates come in text order; when none overlaps another, all are accepted.
    uint64_t reached = 0;
    for (size_t i = first; i < matches.size(); ++i) {
        const Range range = matches[i].range();
        if (range.location < reached || range.length == 0) {
            const AppliedPronunciationList candidates(matches.cbegin() + ptrdiff_t(first), matches.cend());
            matches.erase(matches.begin() + ptrdiff_t(first), matches.end());
            appendInTextOrder(PronunciationsUtils::nonOverlapedAppliedPronunciations(candidates));
            return;
        }
        reached = range.end();
    }
}

} // namespace orvane
