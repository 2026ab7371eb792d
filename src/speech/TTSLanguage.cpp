/*
 * Builds shared language records and guards every mutable field with the record's mutex, so each
 * getter and setter reads or writes under the lock. The code and display name are const and are
 * read without it. create checks its input and fills in the new record before any other thread can
 * reach it.
 */
#include "TTSLanguage.h"

#include "platform/foundation/Log.h"
#include "platform/speech/LocaleInfo.h"

namespace orvane {

using platform::LocaleInfo;

TTSLanguagePtr TTSLanguage::create(const QString &languageCode, TTSVoicePtr voice, double rate, double volume)
{
    if (languageCode.isEmpty() || !voice) {
        OV_LOG(QStringLiteral("TTSLanguage needs a language code and a voice."));
        return nullptr;
    }
    // The display name follows the user's locale at the moment of creation; the field is const, so
    // a later locale change does not rename an existing record.
    const QString name = LocaleInfo::capitalized(
        LocaleInfo::displayNameForLanguageCode(languageCode, LocaleInfo::currentLocaleIdentifier()));
    TTSLanguagePtr language(new TTSLanguage(languageCode, name));
    language->m_voice = std::move(voice);
    language->m_rate = rate;
    language->m_volume = volume;
    return language;
}

TTSLanguagePtr TTSLanguage::copy() const
{
    // Only the source is locked, because the new record is not yet reachable from another thread.
    std::lock_guard lock(m_mutex);
    TTSLanguagePtr other(new TTSLanguage(m_languageCode, m_displayName));
    other->m_isActive = m_isActive;
    other->m_voice = m_voice;
    other->m_rate = m_rate;
    other->m_volume = m_volume;
    return other;
}

bool TTSLanguage::isActive() const
{
    std::lock_guard lock(m_mutex);
    return m_isActive;
}

void TTSLanguage::setActive(bool active)
{
    std::lock_guard lock(m_mutex);
    m_isActive = active;
}

TTSVoicePtr TTSLanguage::voice() const
{
    std::lock_guard lock(m_mutex);
    return m_voice;
}

void TTSLanguage::setVoice(TTSVoicePtr voice)
{
    if (!voice)
        return;
    std::lock_guard lock(m_mutex);
    m_voice = std::move(voice);
}

double TTSLanguage::rate() const
{
    std::lock_guard lock(m_mutex);
    return m_rate;
}

void TTSLanguage::setRate(double rate)
{
    std::lock_guard lock(m_mutex);
    m_rate = rate;
}

double TTSLanguage::volume() const
{
    std::lock_guard lock(m_mutex);
    return m_volume;
}

void TTSLanguage::setVolume(double volume)
{
    std::lock_guard lock(m_mutex);
    m_volume = volume;
}

QString TTSLanguage::description() const
{
    // All four values are read under one lock, so the text shows one consistent state. %f prints
    // six decimals, so a volume of 0.5 reads 0.500000.
    std::lock_guard lock(m_mutex);
    return QStringLiteral("TTSLanguage: displayName = %1; \nvolume = %2; \nrate = %3; \nvoice = %4;")
        .arg(m_displayName, QString::asprintf("%f", m_volume), QString::asprintf("%f", m_rate),
             m_voice ? m_voice->description() : QStringLiteral("(null)"));
}

} // namespace orvane
