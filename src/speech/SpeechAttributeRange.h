#pragma once
// A run of one speech attribute value (language code, voice identifier, rate,
// volume or character mode) over the original text.
#include "platform/foundation/Format.h"
#include "platform/foundation/Range.h"
#include "tags/OVVoiceIdentifier.h"

#include <QString>

namespace orvane {

namespace detail {
inline QString speechAttributeValueText(const QString &code) { return code; }
inline QString speechAttributeValueText(double number) { return QString::number(number); }
inline QString speechAttributeValueText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
inline QString speechAttributeValueText(const OVVoiceIdentifierPtr &voice)
{
    return voice ? voice->description() : QStringLiteral("(null)");
}
} // namespace detail

template <class Value>
struct SpeechAttributeRange {
    platform::Range range;
    Value value;

    /// "SpeechAttributeRange(0x…): range = {0, 5}; value = 180"
    QString description() const
    {
        return platform::formatString(QStringLiteral("%@(%p): range = %@; value = %@"),
                                      {QStringLiteral("SpeechAttributeRange"), static_cast<const void *>(this), range,
                                       detail::speechAttributeValueText(value)});
    }
};

} // namespace orvane
