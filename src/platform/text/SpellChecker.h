#pragma once
// Spelling through Hunspell dictionaries ("en_US.aff" and "en_US.dic" in the
// dictionary folders). A language is a dictionary name ("en_US") or a language
// code that matches dictionaries by prefix ("en" serves with "en_US").
// Safe to use from several threads: each dictionary is used under its own lock.
#include "platform/foundation/Range.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

namespace orvane::platform {

class SpellChecker {
public:
    /// The system's dictionary folders.
    static QStringList defaultDirectories();
    /// The checker over the system's dictionaries.
    static SpellChecker &shared();

    explicit SpellChecker(QStringList directories = defaultDirectories());
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    /// The dictionaries found, sorted ("en_US", …).
    QStringList availableLanguages() const { return m_languages; }
    /// The dictionary that serves `language`: itself, or the first whose name begins
    /// with it and "_" or "-"; an empty string when none does.
    QString dictionaryFor(const QString &language) const;

    /// The first misspelled word of `text` at or after `start` in `language` (words
    /// with digits are not checked); NotFoundRange when there is none or no dictionary
    /// serves the language. With `wrap` the search goes on from the start of the text.
    /// `wordCount`, when given, receives the number of words checked.
    Range checkSpelling(const QString &text, uint64_t start, const QString &language, bool wrap = false,
                        int64_t *wordCount = nullptr) const;
    /// True when the one word is spelled correctly in `language` (false when no dictionary serves it).
    bool isCorrectlySpelled(const QString &word, const QString &language) const;

private:
    struct Dictionary;
    Dictionary *dictionary(const QString &language) const;

    QStringList m_directories;
    QStringList m_languages;
    QHash<QString, QString> m_paths; // dictionary name → path without extension
    mutable QMutex m_mutex;
    mutable QHash<QString, std::shared_ptr<Dictionary>> m_loaded;
};

} // namespace orvane::platform
