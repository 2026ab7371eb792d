#pragma once
// Language identification with CLD2 (Compact Language Detector 2).
#include "LanguageIdentifier.h"

namespace orvane::platform {

/// Gives all words of a text one code: CLD2's answer when it is reliable, in
/// the codes the rest of the system uses ("he" rather than CLD2's "iw",
/// "zh-Hans" for simplified Chinese, "nb" for Norwegian), otherwise "und".
/// Texts of a dozen words or more are identified well; very short ones mostly
/// come back undetermined.
class Cld2LanguageIdentifier : public LanguageIdentifier
{
public:
    /// At most this many UTF-8 bytes from the start of a text are looked at.
    static constexpr int MaxBytesExamined = 1 << 20;

    QList<IdentifiedLanguage> identify(const QString &text) const override;

    /// The system's code for a CLD2 language code; "und" for CLD2's unknown
    /// language and for its script-only pseudo languages.
    static QString codeForCld2Code(const QString &cld2Code);
};

} // namespace orvane::platform
