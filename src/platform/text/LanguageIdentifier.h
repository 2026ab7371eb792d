#pragma once
// Identification of the language of a piece of text.
#include "platform/foundation/Range.h"

#include <QList>
#include <QString>

namespace orvane::platform {

/// A stretch of words that the identifier gave one language code, such as "en",
/// "de", "zh-Hans", or "und" when it could not decide.
struct IdentifiedLanguage {
    Range range;
    QString code;

    friend bool operator==(const IdentifiedLanguage &, const IdentifiedLanguage &) = default;
};

/// Tags the words of a text with language codes. Punctuation, white space and
/// other symbols are not tagged, so a text without words gives an empty list.
/// Implementations are safe to call from several threads at once.
class LanguageIdentifier
{
public:
    /// The code for a language that could not be determined.
    static QString undetermined() { return QStringLiteral("und"); }

    virtual ~LanguageIdentifier() = default;

    /// The tagged stretches of `text` in text order; ranges are UTF-16 indexes of `text`.
    virtual QList<IdentifiedLanguage> identify(const QString &text) const = 0;

    /// The identifier the application uses (CLD2); it lives as long as the process.
    static const LanguageIdentifier &standard();
};

} // namespace orvane::platform
