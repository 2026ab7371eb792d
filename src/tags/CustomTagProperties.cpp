/*
 * Compares two sets of speech settings setting by setting: the enabled flags must match first, and
 * a value is compared only when its flag is on, so a stored value behind an off flag never makes
 * two sets differ.
 */
#include "tags/CustomTagProperties.h"

#include <cmath>
#include <limits>

namespace orvane {

namespace {

/// An absent value equals nothing, not even another absent one.
bool presentAndEqual(const QString &a, const QString &b)
{
    return !a.isNull() && !b.isNull() && a == b;
}

bool withinFloatEpsilon(double a, double b)
{
    // The gap is absolute, not relative: rates of 180.0 and 180.0000001 differ by 1e-7, below the
    // float epsilon of about 1.19e-7, so they count as equal, while 180.0 and 180.001 do not.
    return std::fabs(a - b) < double(std::numeric_limits<float>::epsilon());
}

} // namespace

bool CustomTagProperties::speechPropertiesEqual(const CustomTagProperties &a, const CustomTagProperties &b)
{
    if (a.isLanguageEnabled() != b.isLanguageEnabled())
        return false;
    if (a.isLanguageEnabled() && !presentAndEqual(a.languageCode(), b.languageCode()))
        return false;

    if (a.isVoiceEnabled() != b.isVoiceEnabled())
        return false;
    if (a.isVoiceEnabled()) {
        const OVVoiceIdentifierPtr voiceA = a.voiceIdentifier();
        const OVVoiceIdentifierPtr voiceB = b.voiceIdentifier();
        // A missing voice on `a` makes the pair unequal even when `b` has none as well, the same
        // rule the language codes follow.
        if (!voiceA || !voiceA->isEqual(voiceB.get()))
            return false;
    }

    if (a.isTextModeEnabled() != b.isTextModeEnabled())
        return false;
    if (a.isTextModeEnabled() && a.isCharacterByCharacterMode() != b.isCharacterByCharacterMode())
        return false;

    if (a.isRateEnabled() != b.isRateEnabled())
        return false;
    if (a.isRateEnabled() && !withinFloatEpsilon(a.rate(), b.rate()))
        return false;

    if (a.isVolumeEnabled() != b.isVolumeEnabled())
        return false;
    if (a.isVolumeEnabled() && !withinFloatEpsilon(a.volume(), b.volume()))
        return false;

    if (a.isSilenceEnabled() != b.isSilenceEnabled())
        return false;
    return !a.isSilenceEnabled() || a.silence() == b.silence();
}

} // namespace orvane
