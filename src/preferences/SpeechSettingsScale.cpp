/*
 * Converts stored speech rates and volume fractions to the whole numbers the settings fields show,
 * and field text back to values, clamping to int and rejecting non-finite input.
 */
#include "SpeechSettingsScale.h"

#include <QLocale>

#include <climits>
#include <cmath>

namespace orvane {

int SpeechSettingsScale::shownRate(double rate)
{
    if (!std::isfinite(rate))
        return 0;
    const double truncated = std::trunc(rate);
    if (truncated >= double(INT_MAX))
        return INT_MAX;
    if (truncated <= double(INT_MIN))
        return INT_MIN;
    return int(truncated);
}

int SpeechSettingsScale::rateMaximumForVoice(const TTSVoicePtr &voice)
{
    return int(voice ? voice->rateCeiling() : TTSVoice::RateCeiling);
}

int SpeechSettingsScale::shownVolume(double volume, int maximum)
{
    if (maximum <= 0 || !std::isfinite(volume))
        return 0;
    // Rounds to the nearest integer: a volume of 0.456 with maximum 100 gives round(45.6) = 46.
    const double shown = std::round(volume * maximum);
    if (shown >= double(INT_MAX))
        return INT_MAX;
    if (shown <= double(INT_MIN))
        return INT_MIN;
    return int(shown);
}

std::optional<double> SpeechSettingsScale::volumeFromShown(int shown, int maximum)
{
    if (maximum <= 0)
        return std::nullopt;
    // No clamping: 46 of 100 gives 0.46, and 150 of 100 gives 1.5.
    return double(shown) / double(maximum);
}

std::optional<int> SpeechSettingsScale::fieldValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The current locale's number format is tried first, then the plain C format. Negative numbers
    // give no value.
    int value = QLocale().toInt(trimmed, &ok);
    if (!ok)
        value = trimmed.toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

} // namespace orvane
