/*
 * Keeps prepared answers keyed by trimmed text, a fallback, and a log of every asked text, all
 * under one mutex, so the const identify can record its calls from several threads.
 */
#include "ScriptedLanguageIdentifier.h"

#include <QMutexLocker>

namespace orvane::platform {

void ScriptedLanguageIdentifier::setAnswer(const QString &text, QList<IdentifiedLanguage> tags)
{
    QMutexLocker lock(&m_mutex);
    m_answers.insert(text.trimmed(), std::move(tags));
}

void ScriptedLanguageIdentifier::setAnswer(const QString &text, const QString &code)
{
    // The tag spans the untrimmed text: for "  hi " it covers 0 to 5.
    setAnswer(text, {IdentifiedLanguage{Range{0, static_cast<uint64_t>(text.size())}, code}});
}

void ScriptedLanguageIdentifier::setFallback(QList<IdentifiedLanguage> tags)
{
    QMutexLocker lock(&m_mutex);
    m_fallback = std::move(tags);
}

QList<IdentifiedLanguage> ScriptedLanguageIdentifier::identify(const QString &text) const
{
    QMutexLocker lock(&m_mutex);
    m_asked.append(text);
    const auto found = m_answers.constFind(text.trimmed());
    return found != m_answers.constEnd() ? *found : m_fallback;
}

QStringList ScriptedLanguageIdentifier::askedTexts() const
{
    QMutexLocker lock(&m_mutex);
    return m_asked;
}

} // namespace orvane::platform
