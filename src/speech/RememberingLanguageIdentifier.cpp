/*
 * Answers language questions from two generations of remembered answers before asking the wrapped
 * identifier, with every bookkeeping step under one mutex. A hit in the current generation returns
 * at once; a hit in the previous one moves the answer into the current one. A miss is asked
 * outside the lock, counted, and stored unless the text alone exceeds the capacity; when storing
 * would overflow the current generation, that generation becomes the previous one and the older
 * one is dropped.
 */
#include "RememberingLanguageIdentifier.h"

namespace orvane {

RememberingLanguageIdentifier::RememberingLanguageIdentifier(const platform::LanguageIdentifier &identifier,
                                                             qsizetype capacity)
    : m_identifier(identifier), m_capacity(capacity)
{
}

QList<platform::IdentifiedLanguage> RememberingLanguageIdentifier::identify(const QString &text) const
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_current.constFind(text); it != m_current.constEnd()) {
            ++m_remembered;
            return *it;
        }
        if (const auto it = m_previous.constFind(text); it != m_previous.constEnd()) {
            ++m_remembered;
            const QList<platform::IdentifiedLanguage> answer = *it;
            m_previous.erase(it);
            m_current.insert(text, answer);
            m_currentCharacters += text.size();
            return answer;
        }
    }
    // Asked outside the lock: other threads may look up meanwhile.
    const QList<platform::IdentifiedLanguage> answer = m_identifier.identify(text);
    std::lock_guard lock(m_mutex);
    ++m_asked;
    // A text larger than the whole memory is not kept.
    if (text.size() > m_capacity)
        return answer;
    if (m_currentCharacters + text.size() > m_capacity) {
        m_previous = std::move(m_current);
        m_current.clear();
        m_currentCharacters = 0;
    }
    // Another thread may have stored the same text while this one was asking; its characters are
    // counted only once.
    if (!m_current.contains(text)) {
        m_current.insert(text, answer);
        m_currentCharacters += text.size();
    }
    return answer;
}

quint64 RememberingLanguageIdentifier::rememberedAnswers() const
{
    std::lock_guard lock(m_mutex);
    return m_remembered;
}

quint64 RememberingLanguageIdentifier::askedAnswers() const
{
    std::lock_guard lock(m_mutex);
    return m_asked;
}

} // namespace orvane
