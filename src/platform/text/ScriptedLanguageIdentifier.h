#pragma once
// A language identifier that gives prepared answers, for tests.
#include "LanguageIdentifier.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

namespace orvane::platform {

/// Answers from a script: each prepared text gets its prepared tags. Texts are
/// matched without the white space around them, so a sentence can be prepared
/// without knowing which spaces or line breaks detection will hand over with it.
/// Texts not in the script get the fallback answer (by default: no tags). Every
/// text asked about is recorded.
class ScriptedLanguageIdentifier : public LanguageIdentifier
{
public:
    /// `text` gets exactly `tags`.
    void setAnswer(const QString &text, QList<IdentifiedLanguage> tags);
    /// `text` gets one tag over the whole of it.
    void setAnswer(const QString &text, const QString &code);
    void setFallback(QList<IdentifiedLanguage> tags);

    QList<IdentifiedLanguage> identify(const QString &text) const override;

    /// The texts asked about, in order, as they were handed over.
    QStringList askedTexts() const;

private:
    mutable QMutex m_mutex;
    QHash<QString, QList<IdentifiedLanguage>> m_answers;
    QList<IdentifiedLanguage> m_fallback;
    mutable QStringList m_asked;
};

} // namespace orvane::platform
