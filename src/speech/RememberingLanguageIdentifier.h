#pragma once
// A language identifier that remembers what another one said about each text it
// was asked about. Language detection asks about every sentence of a document;
// after an edit almost all of them are asked about again, and identification
// costs far more than a lookup. The answers are the other identifier's own, so
// nothing changes but the time.
//
// The memory is bounded: answers are kept in two generations, the current one
// and the one before; an answer used again moves to the current one, and when
// the current one is full the older generation is dropped.
#include "platform/text/LanguageIdentifier.h"

#include <QHash>

#include <mutex>

namespace orvane {

class RememberingLanguageIdentifier final : public platform::LanguageIdentifier {
public:
    /// Remembers the answers of `identifier` (which must outlive this one), at
    /// most about `capacity` characters of asked texts per generation.
    explicit RememberingLanguageIdentifier(const platform::LanguageIdentifier &identifier,
                                           qsizetype capacity = 4 * 1024 * 1024);

    QList<platform::IdentifiedLanguage> identify(const QString &text) const override;

    /// Answers given from memory, and those asked of the other identifier.
    quint64 rememberedAnswers() const;
    quint64 askedAnswers() const;

private:
    const platform::LanguageIdentifier &m_identifier;
    const qsizetype m_capacity;
    mutable std::mutex m_mutex;
    mutable QHash<QString, QList<platform::IdentifiedLanguage>> m_current;
    mutable QHash<QString, QList<platform::IdentifiedLanguage>> m_previous;
    mutable qsizetype m_currentCharacters = 0;
    mutable quint64 m_remembered = 0;
    mutable quint64 m_asked = 0;
};

} // namespace orvane
