#pragma once
// The scales on which the language speech settings show a rate and a volume: the
// rate in whole words per minute (truncated), the volume as the stored fraction
// times the volume field's maximum M (rounded). A maximum of zero (or less)
// gives no scale: nothing is divided by it.
#include "speech/TTSVoice.h"

#include <QString>

#include <optional>

namespace orvane {

class SpeechSettingsScale {
public:
    /// The volume field's maximum M and the fields' limits.
    static constexpr int VolumeMaximum = 100;
    static constexpr int VolumeMinimum = 0;
    static constexpr int RateMinimum = 80;
    /// Characters a rate or volume field holds.
    static constexpr int FieldMaximumLength = 3;

    /// The stored rate as shown: truncated toward zero, kept within int.
    static int shownRate(double rate);
    /// The largest rate offered for a voice: 600 for voices of the kind AGix, 800
    /// for any other voice and without one.
    static int rateMaximumForVoice(const TTSVoicePtr &voice);

    /// The stored fraction on the scale M, rounded; 0 when M is not positive.
    static int shownVolume(double volume, int maximum = VolumeMaximum);
    /// The fraction of a shown value; none when M is not positive.
    static std::optional<double> volumeFromShown(int shown, int maximum = VolumeMaximum);

    /// A field's text as a value: none when it is empty, not a whole number, or negative.
    static std::optional<int> fieldValue(const QString &text);
};

} // namespace orvane
