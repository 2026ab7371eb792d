/*
 * Converts attributed text to and from its keyed-archive object. encodeWithCoder writes the
 * characters, then either the one attribute dictionary or the distinct dictionaries plus packed
 * run data. initWithCoder rebuilds the text from the same keys and returns false on any
 * inconsistent input. Runs share dictionaries: each dictionary is hashed with attributesHash, and
 * only dictionaries with an equal hash are compared. The static helpers register the attribute
 * value classes before archiving or unarchiving, then wrap or unwrap this coding object.
 * encodeRunInfo and decodeRunInfo pack and unpack the (length, dictionary index) pairs.
 */
#include "AttributedStringCoding.h"

#include "ArchiveValue.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "TextAttachment.h"
#include "TextAttributeCoding.h"

#include <unordered_map>

namespace orvane::platform {

namespace {

// Mixes value into seed, shifting the seed as well, so the order in which values are combined
// changes the result.
size_t combine(size_t seed, size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2)); }

// A hash consistent with AttributeValue equality (numbers hash by their double value),
// so that equal dictionaries are found without comparing each pair of runs.
size_t valueHash(const AttributeValue &value)
{
    // Every number is hashed through its double, so values that the equality treats as the same
    // number give one hash.
    if (value.isNumber())
        return std::hash<double>()(value.toDouble());
    // The index of the variant's alternative starts the hash, so values of different kinds with
    // equal contents usually hash apart; a kind with no case below hashes by this index alone.
    const size_t kind = value.variant().index();
    size_t h = kind;
    if (const QString *s = value.get<QString>())
        h = combine(h, qHash(*s));
    else if (const QUrl *u = value.get<QUrl>())
        h = combine(h, qHash(u->toString()));
    else if (const QByteArray *d = value.get<QByteArray>())
        h = combine(h, qHash(*d));
    else if (const Color *c = value.color())
        h = combine(combine(combine(h, std::hash<double>()(c->red())), std::hash<double>()(c->green())),
                    std::hash<double>()(c->blue()));
    else if (const FontDescriptor *f = value.font())
        h = combine(combine(h, qHash(f->family())), std::hash<double>()(f->pointSize()));
    else if (const ParagraphStyle *p = value.paragraphStyle())
        h = combine(combine(h, size_t(p->alignment)), p->textLists.empty() ? 0 : size_t(p->textLists.back().get()));
    else if (auto a = value.attachment())
        h = combine(h, std::hash<const void *>()(a.get()));
    return h;
}

size_t attributesHash(const Attributes &attributes)
{
    // Starts from the entry count and folds in each key and value in iteration order. A match of
    // hashes is only a hint: the encoder still confirms each match with ==.
    size_t h = size_t(attributes.size());
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        h = combine(combine(h, qHash(it.key())), valueHash(it.value()));
    return h;
}

} // namespace

AttributedStringCoding::AttributedStringCoding(AttributedString text, bool isMutable)
    : m_text(std::move(text)), m_mutable(isMutable)
{
}

QString AttributedStringCoding::className() const
{
    return m_mutable ? QStringLiteral("NSMutableAttributedString") : QStringLiteral("NSAttributedString");
}

void AttributedStringCoding::encodeWithCoder(KeyedArchiver &coder) const
{
    const QString &string = m_text.string();
    // A null string is written as an empty one, so the "NSString" key is present for every text.
    coder.encodeString(string.isNull() ? QStringLiteral("") : string, QStringLiteral("NSString"));
    // An empty text writes no attributes key; initWithCoder returns an empty text before it looks
    // for either key.
    if (m_text.isEmpty())
        return;
    std::vector<Attributes> dictionaries;
    std::unordered_multimap<size_t, size_t> byHash;
    std::vector<std::pair<uint64_t, uint64_t>> runs;
    // Runs come as stored. Stored neighbours never have equal dictionaries, so each callback is
    // exactly one run.
    m_text.enumerateAttributes(Range{0, m_text.length()}, AttributedString::LongestEffectiveRangeNotRequired,
                               [&](const Attributes &attributes, Range range, bool &) {
        const size_t hash = attributesHash(attributes);
        std::optional<size_t> slot;
        // Only dictionaries with the same hash are compared, and the first equal one gives its
        // slot. Example: runs with dictionaries A, B, A give dictionaries [A, B] and runs (len,
        // 0), (len, 1), (len, 0).
        for (auto [it, end] = byHash.equal_range(hash); it != end && !slot; ++it) {
            if (dictionaries[it->second] == attributes)
                slot = it->second;
        }
        if (!slot) {
            slot = dictionaries.size();
            dictionaries.push_back(attributes);
            byHash.emplace(hash, *slot);
        }
        runs.emplace_back(range.length, *slot);
    });
    // One run over the whole text is written as a bare dictionary with no run data, the form
    // initWithCoder applies through setAttributes.
    if (runs.size() == 1) {
        coder.encodeObject(TextAttributeCoding::toArchiveValue(dictionaries.front()), QStringLiteral("NSAttributes"));
        return;
    }
    ArchiveValue::Array array;
    array.reserve(qsizetype(dictionaries.size()));
    for (const Attributes &attributes : dictionaries)
        array.append(TextAttributeCoding::toArchiveValue(attributes));
    coder.encodeObject(ArchiveValue::fromArray(array), QStringLiteral("NSAttributes"));
    coder.encodeData(encodeRunInfo(runs), QStringLiteral("NSAttributeInfo"));
}

bool AttributedStringCoding::initWithCoder(KeyedUnarchiver &coder)
{
    const QString string = coder.decodeString(QStringLiteral("NSString"));
    // A missing "NSString" value (null) makes the whole object fail.
    if (string.isNull())
        return false;
    AttributedString text(string);
    if (string.isEmpty()) {
        m_text = text;
        return true;
    }
    QStringList classes = TextAttributeCoding::attributeValueClasses();
    // The presence of the run data, not the type of "NSAttributes", chooses between the array form
    // and the single-dictionary form; the array class is accepted only in the array form.
    if (coder.containsValueForKey(QStringLiteral("NSAttributeInfo"))) {
        classes << QStringLiteral("NSArray");
        ArchiveValue array = coder.decodeObjectOfClasses(QStringLiteral("NSAttributes"), classes);
        const auto runs = decodeRunInfo(coder.decodeData(QStringLiteral("NSAttributeInfo")));
        if (!array.isArray() || !runs)
            return false;
        std::vector<Attributes> dictionaries;
        {
            // The decoded values go as soon as they are converted: they held as much as the result.
            ArchiveValue::Array entries = array.toArray();
            array = ArchiveValue();
            dictionaries.reserve(size_t(entries.size()));
            for (ArchiveValue &entry : entries) {
                std::optional<Attributes> attributes = TextAttributeCoding::attributesFromArchiveValue(entry);
                if (!attributes)
                    return false;
                dictionaries.push_back(std::move(*attributes));
                entry = ArchiveValue();
            }
        }
        std::vector<std::pair<uint64_t, Attributes>> attributed;
        attributed.reserve(runs->size());
        uint64_t location = 0;
        // Each run is checked against the remaining length before it is used, so location never
        // passes the text. Example: a 5-character text with runs (3, 0), (4, 1) fails at the
        // second run because 4 > 5 - 3.
        for (const auto &[length, slot] : *runs) {
            if (location == text.length())
                break; // the platform ignores data after the last run
            if (slot >= dictionaries.size() || length > text.length() - location)
                return false;
            attributed.emplace_back(length, dictionaries[slot]);
            location += length;
        }
        // fromRuns drops empty runs and refuses lengths that do not add up to the string. So run
        // data ending short of the text fails here, and so does empty run data for a non-empty
        // text.
        std::optional<AttributedString> withRuns = AttributedString::fromRuns(string, attributed);
        if (!withRuns)
            return false;
        text = std::move(*withRuns);
    } else if (coder.containsValueForKey(QStringLiteral("NSAttributes"))) {
        const std::optional<Attributes> attributes = TextAttributeCoding::attributesFromArchiveValue(
            coder.decodeObjectOfClasses(QStringLiteral("NSAttributes"), classes));
        if (!attributes)
            return false;
        // The single dictionary applies to every character. With neither key the text keeps no
        // attributes.
        text.setAttributes(*attributes, Range{0, text.length()});
    }
    m_text = std::move(text);
    return true;
}

ArchiveValue AttributedStringCoding::archiveValue(const AttributedString &text, bool isMutable)
{
    // The attribute value classes are registered before the archiver meets this object's values.
    TextAttributeCoding::registerClasses();
    return ArchiveValue::fromObject(std::make_shared<AttributedStringCoding>(text, isMutable));
}

std::optional<AttributedString> AttributedStringCoding::fromArchiveValue(const ArchiveValue &value)
{
    const auto coded = value.objectAs<AttributedStringCoding>();
    if (!coded)
        return std::nullopt;
    return coded->attributedString();
}

QStringList AttributedStringCoding::acceptedClasses() { return {QStringLiteral("NSAttributedString")}; }

QByteArray AttributedStringCoding::archivedData(const AttributedString &text, bool isMutable)
{
    return KeyedArchiver::archivedData(archiveValue(text, isMutable));
}

std::optional<AttributedString> AttributedStringCoding::unarchive(const QByteArray &data)
{
    TextAttributeCoding::registerClasses();
    return fromArchiveValue(KeyedUnarchiver::unarchivedObjectOfClasses(acceptedClasses(), data));
}

std::optional<AttributedString> AttributedStringCoding::decode(KeyedUnarchiver &coder, const QString &key)
{
    TextAttributeCoding::registerClasses();
    return fromArchiveValue(coder.decodeObjectOfClasses(key, acceptedClasses()));
}

// Each number is written seven bits at a time, lowest first, with the high bit set on all bytes
// but the last: 300 becomes 0xAC 0x02.
QByteArray AttributedStringCoding::encodeRunInfo(const std::vector<std::pair<uint64_t, uint64_t>> &runs)
{
    QByteArray out;
    auto put = [&out](uint64_t v) {
        while (v > 127) {
            out.append(char(0x80 | (v & 0x7F)));
            v >>= 7;
        }
        out.append(char(v));
    };
    for (const auto &[length, slot] : runs) {
        put(length);
        put(slot);
    }
    return out;
}

std::optional<std::vector<std::pair<uint64_t, uint64_t>>> AttributedStringCoding::decodeRunInfo(const QByteArray &data)
{
    std::vector<std::pair<uint64_t, uint64_t>> runs;
    qsizetype at = 0;
    auto get = [&](uint64_t &v) {
        v = 0;
        // Reads bytes until one has no high bit. shift grows by 7 per byte, so the tenth byte sits
        // at shift 63 and may add only its lowest bit; an eleventh byte is refused.
        for (int shift = 0; at < data.size(); shift += 7) {
            const uint8_t byte = uint8_t(data.at(at++));
            const uint64_t bits = byte & 0x7F;
            if (shift > 63 || (shift == 63 && bits > 1))
                return false; // more than 64 bits
            v |= bits << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false; // the data ended inside a number
    };
    // Numbers come in pairs, so data that ends after a length with no index fails. Empty data
    // gives an empty list.
    while (at < data.size()) {
        uint64_t length = 0, slot = 0;
        if (!get(length) || !get(slot))
            return std::nullopt;
        runs.emplace_back(length, slot);
    }
    return runs;
}

} // namespace orvane::platform
