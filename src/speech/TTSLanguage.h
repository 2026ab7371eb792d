#pragma once
// One spoken language of the speech settings: its default voice, rate and volume
// and whether the user has it among the active languages. The voices manager
// makes one per language code and shares it (TTSLanguagePtr): a change made by
// the preferences is seen by every user. Equality is identity; copy() makes an
// independent record with the same six fields.
//
// The fields may be read from the export thread while the preferences change
// them on the main thread, so each access takes the record's small lock.
#include <QString>

#include <memory>
#include <mutex>

#include "TTSVoice.h"

namespace orvane {

class TTSLanguage;
using TTSLanguagePtr = std::shared_ptr<TTSLanguage>;

class TTSLanguage {
public:
    /// A language for a non-empty code and a voice; null when either is missing.
    /// Its display name is the code's name in the user's language, capitalized.
    static TTSLanguagePtr create(const QString &languageCode, TTSVoicePtr voice, double rate, double volume);

    /// An independent record carrying all six fields.
    TTSLanguagePtr copy() const;

    bool isActive() const;
    void setActive(bool active);
    TTSVoicePtr voice() const;
    /// A null voice is refused (the language keeps its voice).
    void setVoice(TTSVoicePtr voice);
    /// Words per minute.
    double rate() const;
    void setRate(double rate);
    /// 0 to 1.
    double volume() const;
    void setVolume(double volume);
    const QString &languageCode() const { return m_languageCode; }
    const QString &displayName() const { return m_displayName; }

    /// "TTSLanguage: displayName = …; \nvolume = …; \nrate = …; \nvoice = …;"
    QString description() const;

private:
    TTSLanguage(QString languageCode, QString displayName) : m_languageCode(std::move(languageCode)), m_displayName(std::move(displayName)) {}

    mutable std::mutex m_mutex;
    bool m_isActive = false;
    TTSVoicePtr m_voice;
    double m_rate = 0;
    double m_volume = 0;
    const QString m_languageCode;
    const QString m_displayName;
};

} // namespace orvane
