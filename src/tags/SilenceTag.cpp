/*
 * Keeps a pause length in milliseconds as the tag's integer control value, and both constructors
 * fix the scope to global. Reading converts whatever value is stored: a real is truncated and a
 * non-positive integer becomes 0, and the setter, the equality test and both descriptions all go
 * through that reading. The setter hands commitValueChange itself and the old interval. The class
 * object is built once, with one artwork name and a factory that makes a default tag.
 */
#include "tags/SilenceTag.h"

#include "tags/ArtworkTagClass.h"

namespace orvane {

SilenceTag::SilenceTag() : SilenceTag(DefaultTimeInterval) {}

SilenceTag::SilenceTag(uint64_t milliseconds)
{
    setScopeType(ControlTagScopeGlobal);
    setControlTagValue(TagValue::fromInteger(qint64(milliseconds)));
}

const ControlTagClass &SilenceTag::staticTagClass()
{
    // Built on first use; the factory makes the 1000 ms global tag of the default constructor.
    static const ArtworkTagClass instance(ClassName, {QStringLiteral("Tag_Silence_Global")},
                                          [] { return std::make_shared<SilenceTag>(); });
    return instance;
}

const ControlTagClass &SilenceTag::tagClass() const { return staticTagClass(); }

uint64_t SilenceTag::silenceTimeInterval() const
{
    const TagValue value = controlTagValue();
    // A fractional number (written by another program) reads truncated.
    if (value.type() == TagValue::Type::Real)
        return truncatedToUnsigned(value.toReal());
    // A negative number from a file is no pause, not an enormous one.
    const qint64 milliseconds = value.toInteger();
    // For example, a stored -250 gives 0 and a stored 1500 gives 1500.
    return milliseconds > 0 ? uint64_t(milliseconds) : 0;
}

void SilenceTag::setSilenceTimeInterval(uint64_t milliseconds)
{
    const uint64_t old = silenceTimeInterval();
    // Compared with the decoded value, so when the stored value is -5 (read as 0), setting 0
    // commits nothing.
    if (old == milliseconds)
        return;
    commitValueChange(UndoActionNameKey, &SilenceTag::setSilenceTimeInterval, old,
                      TagValue::fromInteger(qint64(milliseconds)), true, false);
}

QString SilenceTag::axDescription() const
{
    const QString key = QStringLiteral("SilenceTagAXDescription");
    return axText(key, key, key, silenceTimeInterval());
}

TagEditingViewController *SilenceTag::editingViewController() const
{
    return sharedEditor(QStringLiteral("SilenceTagEditingViewController"));
}

bool SilenceTag::canUseTagValue(const TagValue &value) const { return value.isNull() || value.isNumber(); }

bool SilenceTag::isEqualToControlTag(const ControlTag &other) const
{
    const auto *tag = dynamic_cast<const SilenceTag *>(&other);
    // The base comparison runs first; a tag of another class makes the cast null and the result
    // false.
    return ControlTag::isEqualToControlTag(other) && tag && silenceTimeInterval() == tag->silenceTimeInterval();
}

void SilenceTag::setupDefaultValue() { setControlTagValue(TagValue::fromInteger(qint64(DefaultTimeInterval))); }

QString SilenceTag::description() const
{
    return ControlTag::description() + QStringLiteral(", TimeInterval = %1").arg(silenceTimeInterval());
}

} // namespace orvane
