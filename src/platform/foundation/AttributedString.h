#pragma once
// Text with attributes: a QString (UTF-16, so every location is a QString index)
// and runs of attribute dictionaries. Adjacent runs with equal dictionaries are
// always merged, so a run is the longest range of equal attributes. Runs are kept
// in a sorted vector and found by binary search: queries cost O(log runs), edits
// O(runs) at worst (shifting later runs), never O(characters) beyond the string.
//
// A value type: copies share the attribute values, and so the attachment objects.
// Operations given a range outside the text change nothing and return false;
// queries outside the text answer empty attributes and NotFoundRange.
#include "AttributeValue.h"
#include "Range.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvane::platform {

class TextAttachment;

class AttributedString {
public:
    /// Options of the enumerations, with the platform's values.
    enum EnumerationOption : uint64_t {
        Reverse = 1ull << 1,
        /// Report runs as stored instead of joining runs with an equal value.
        LongestEffectiveRangeNotRequired = 1ull << 20,
    };

    using AttributeCallback = std::function<void(const AttributeValue &value, Range range, bool &stop)>;
    using AttributesCallback = std::function<void(const Attributes &attributes, Range range, bool &stop)>;

    AttributedString() = default;
    explicit AttributedString(const QString &string, const Attributes &attributes = {});
    /// One attachment character (U+FFFC) carrying the attachment and `attributes`.
    static AttributedString withAttachment(std::shared_ptr<TextAttachment> attachment,
                                           const Attributes &attributes = {});

    /// string with its attributes given run by run, in order: each a length and
    /// the attributes of that many characters. Empty runs are skipped; the
    /// lengths must add up to the string's length (else an empty optional).
    static std::optional<AttributedString> fromRuns(const QString &string,
                                                    const std::vector<std::pair<uint64_t, Attributes>> &runs);

    const QString &string() const { return m_string; }
    /// Length in UTF-16 code units.
    uint64_t length() const { return uint64_t(m_string.size()); }
    bool isEmpty() const { return m_string.isEmpty(); }
    /// Number of runs (0 for an empty string); for tests and measurements.
    size_t runCount() const { return m_runs.size(); }

    // Queries -----------------------------------------------------------------

    /// The attributes at `index`; `effectiveRange` gets the run.
    Attributes attributesAt(uint64_t index, Range *effectiveRange = nullptr) const;
    /// The same, with the effective range clipped to `rangeLimit`.
    Attributes attributesAt(uint64_t index, Range *longestEffectiveRange, Range rangeLimit) const;
    /// The value of one attribute at `index` (null when absent); `effectiveRange` gets
    /// a range over which it holds (at least the run).
    AttributeValue attributeAt(const QString &name, uint64_t index, Range *effectiveRange = nullptr) const;
    /// The same, with the longest range of that value inside `rangeLimit`.
    AttributeValue attributeAt(const QString &name, uint64_t index, Range *longestEffectiveRange,
                               Range rangeLimit) const;

    /// Calls `callback` for each range of equal values of `name` inside `range`, clipped
    /// to it, forward or (Reverse) backward, until it sets `stop`. The callback may change
    /// this string inside the reported range (as the platform allows); enumeration goes on
    /// after the reported range, moved by the change in length.
    void enumerateAttribute(const QString &name, Range range, uint64_t options,
                            const AttributeCallback &callback) const;
    /// The same for whole dictionaries.
    void enumerateAttributes(Range range, uint64_t options, const AttributesCallback &callback) const;

    AttributedString attributedSubstring(Range range) const;

    // Changes -----------------------------------------------------------------

    /// Replaces the characters; the new characters take the attributes of the first
    /// replaced character, or with an empty range those of the character before, or at
    /// the start those of the character after (none in an empty string).
    bool replaceCharacters(Range range, const QString &string);
    /// Replaces the characters with text that keeps its own attributes.
    bool replaceCharacters(Range range, const AttributedString &string);
    bool insert(const AttributedString &string, uint64_t location);
    void append(const AttributedString &string);
    bool deleteCharacters(Range range);
    void setAttributedString(const AttributedString &string) { *this = string; }

    bool setAttributes(const Attributes &attributes, Range range);
    bool addAttribute(const QString &name, const AttributeValue &value, Range range);
    bool addAttributes(const Attributes &attributes, Range range);
    bool removeAttribute(const QString &name, Range range);
    /// Removes the attachment attribute from every character of `range` that is not
    /// U+FFFC (as the text storage does after each edit). True when something changed.
    bool fixAttachmentAttribute(Range range);

    /// Same characters and the same attributes at every index.
    friend bool operator==(const AttributedString &a, const AttributedString &b);

private:
    struct Run {
        uint64_t location;
        Attributes attributes;
        friend bool operator==(const Run &, const Run &) = default;
    };

    bool isValid(Range range) const { return range.location <= length() && range.length <= length() - range.location; }
    size_t runIndexAt(uint64_t index) const;
    uint64_t runEnd(size_t i) const { return i + 1 < m_runs.size() ? m_runs[i + 1].location : length(); }
    Range runRange(size_t i) const { return Range{m_runs[i].location, runEnd(i) - m_runs[i].location}; }
    size_t splitAt(uint64_t location);
    void mergeRuns(size_t first, size_t last);
    void replace(Range range, const QString &string, const std::vector<Run> &runs);
    template <class Change> bool changeAttributes(Range range, Change change);
    Range longestRange(const QString &name, size_t run, Range limit) const;
    template <class Same, class Report> void walkRuns(Range range, uint64_t options, Same same, Report report) const;

    QString m_string;
    std::vector<Run> m_runs; // sorted by location, first at 0, none when empty, never equal neighbours
};

} // namespace orvane::platform
