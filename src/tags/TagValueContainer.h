#pragma once
// The box that holds a control tag's value. Both tags of a local pair hold the
// same box object (std::shared_ptr identity), so a change made through either
// tag is seen by both and by every observer of either.
//
// The value is an archive value: a number (rate, volume, silence, flags), a
// string (language code, chapter title), an OVVoiceIdentifier object, or, for a
// custom tag, a mutable dictionary; null means "no value".
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Coding.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvane {

/// The value a tag (or a palette entry) carries.
using TagValue = platform::ArchiveValue;

class TagValueContainer;
/// Tag id → value box, as the document keeps the boxes beside its text.
using TagValuesDictionary = QHash<QString, std::shared_ptr<TagValueContainer>>;

class TagValueContainer final : public platform::Coding {
public:
    static inline const QString ClassName = QStringLiteral("TagValueContainer");
    static inline const QString TagValueKey = QStringLiteral("TagValue");

    TagValueContainer() = default;
    explicit TagValueContainer(TagValue value) : m_value(std::move(value)) {}

    const TagValue &tagValue() const { return m_value; }
    void setTagValue(const TagValue &value) { m_value = value; }

    /// A new box with a copy of the value: strings and dictionaries become their
    /// mutable kinds ("NSMutableString", "NSMutableDictionary"), other values are
    /// copied as they are (a voice identifier copies as itself).
    std::shared_ptr<TagValueContainer> copy() const;

    /// The value classes a decode site of tag values accepts: numbers, strings,
    /// dictionaries, voice identifiers and palette entries (custom tag values
    /// refer to their template).
    static QStringList acceptedValueClasses();

    /// Registers the class (and OVVoiceIdentifier) for decoding; once.
    static void registerCodingClass();

    // Keyed archiving: the value under "TagValue", only when it is not null.
    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

private:
    TagValue m_value;
};

} // namespace orvane
