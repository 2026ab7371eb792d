/*
 * Backs LanguageIdentifier::standard() with one CLD2 identifier shared process-wide.
 */
#include "LanguageIdentifier.h"

#include "Cld2LanguageIdentifier.h"

namespace orvane::platform {

const LanguageIdentifier &LanguageIdentifier::standard()
{
    static const Cld2LanguageIdentifier identifier;
    return identifier;
}

} // namespace orvane::platform
