#pragma once
// The twelve speech settings that a custom tag template and the custom tags made
// from it share: six settings, each switched on or off by its own flag. A value
// whose flag is off stays stored but has no effect on reading and is ignored by
// equality. The speech engine and the tag analysis read custom tags only through
// this interface.
#include "tags/OVVoiceIdentifier.h"

#include <QString>

#include <cstdint>

namespace orvane {

class CustomTagProperties {
public:
    virtual ~CustomTagProperties() = default;

    virtual bool isLanguageEnabled() const = 0;
    virtual void setLanguageEnabled(bool enabled) = 0;
    /// The language code to read in; a null QString is "none".
    virtual QString languageCode() const = 0;
    virtual void setLanguageCode(const QString &languageCode) = 0;

    virtual bool isVoiceEnabled() const = 0;
    virtual void setVoiceEnabled(bool enabled) = 0;
    /// The voice to read with; null is "none".
    virtual OVVoiceIdentifierPtr voiceIdentifier() const = 0;
    virtual void setVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier) = 0;

    virtual bool isTextModeEnabled() const = 0;
    virtual void setTextModeEnabled(bool enabled) = 0;
    /// True: spell character by character; false: normal reading.
    virtual bool isCharacterByCharacterMode() const = 0;
    virtual void setCharacterByCharacterMode(bool on) = 0;

    virtual bool isRateEnabled() const = 0;
    virtual void setRateEnabled(bool enabled) = 0;
    /// Words per minute.
    virtual double rate() const = 0;
    virtual void setRate(double rate) = 0;

    virtual bool isVolumeEnabled() const = 0;
    virtual void setVolumeEnabled(bool enabled) = 0;
    /// A fraction, 0 to 1.
    virtual double volume() const = 0;
    virtual void setVolume(double volume) = 0;

    virtual bool isSilenceEnabled() const = 0;
    virtual void setSilenceEnabled(bool enabled) = 0;
    /// Pause length in milliseconds.
    virtual uint64_t silence() const = 0;
    virtual void setSilence(uint64_t milliseconds) = 0;

    /// Equality of the speech settings as templates and custom tags compare them:
    /// equal flags, and for each setting that is on an equal value (language codes
    /// as strings, voices by identifier equality, rate and volume within the
    /// single-precision epsilon).
    static bool speechPropertiesEqual(const CustomTagProperties &a, const CustomTagProperties &b);
};

} // namespace orvane
