#pragma once
// The keyed-archive form of attributed text, as the platform codes it: an object of
// class "NSAttributedString" (or "NSMutableAttributedString") with
//   "NSString"         the characters (a string; an NSString/NSMutableString object
//                      holding "NS.string" is read too),
//   "NSAttributes"     the attribute dictionary when one run covers the whole text,
//                      else an array of the distinct dictionaries in order of first use,
//   "NSAttributeInfo"  (several runs only) data: for each run its length, then the
//                      index of its dictionary in "NSAttributes", each an unsigned
//                      variable-length integer (7 bits per byte, least significant
//                      first, high bit set on every byte but the last).
// An empty text has neither attributes key. Attribute values: TextAttributeCoding.
#include "AttributedString.h"
#include "Coding.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace orvane::platform {

class ArchiveValue;
class KeyedUnarchiver;

class AttributedStringCoding : public Coding {
public:
    explicit AttributedStringCoding(AttributedString text = AttributedString(), bool isMutable = false);

    const AttributedString &attributedString() const { return m_text; }

    QString className() const override;
    void encodeWithCoder(KeyedArchiver &coder) const override;
    bool initWithCoder(KeyedUnarchiver &coder) override;

    /// The object to hand to an archiver for `text`.
    static ArchiveValue archiveValue(const AttributedString &text, bool isMutable = false);
    /// The text of a decoded value; none when it is not attributed text.
    static std::optional<AttributedString> fromArchiveValue(const ArchiveValue &value);
    /// The classes a decode site names to accept attributed text.
    static QStringList acceptedClasses();

    /// A whole archive whose root object is `text` (empty when it cannot be written).
    static QByteArray archivedData(const AttributedString &text, bool isMutable = false);
    /// The root object of an archive as attributed text; none for anything else.
    static std::optional<AttributedString> unarchive(const QByteArray &data);
    /// Decodes the text under `key` of the object being decoded.
    static std::optional<AttributedString> decode(KeyedUnarchiver &coder, const QString &key);

    /// The run data of "NSAttributeInfo": (length, dictionary index) pairs.
    static QByteArray encodeRunInfo(const std::vector<std::pair<uint64_t, uint64_t>> &runs);
    /// None when the data ends inside a number or a number does not fit 64 bits.
    static std::optional<std::vector<std::pair<uint64_t, uint64_t>>> decodeRunInfo(const QByteArray &data);

private:
    AttributedString m_text;
    bool m_mutable = false;
};

} // namespace orvane::platform
