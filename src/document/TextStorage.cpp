/*
 * Wraps the platform text storage and switches shouldUseRealAttributes on for each replacement
 * made through it.
 */
#include "document/TextStorage.h"

namespace orvane {

using platform::AttributedString;
using platform::Range;

TextStorage::TextStorage()
{
    invalidateTextLayout();
}

bool TextStorage::replaceCharacters(Range range, const AttributedString &string)
{
    const bool wasSet = m_shouldUseRealAttributes;
    m_shouldUseRealAttributes = true;
    const bool ok = platform::TextStorage::replaceCharacters(range, string);
    // The flag is cleared again only when this call set it, so a caller that set it around several
    // edits keeps it set.
    if (!wasSet)
        m_shouldUseRealAttributes = false;
    return ok;
}

void TextStorage::replaceRealStorageWithAttributedString(const AttributedString &string)
{
    beginEditing();
    replaceCharacters(Range{0, length()}, string);
    endEditing();
}

void TextStorage::invalidateTextLayout()
{
    edited(EditedAttributes, Range{0, length()}, 0);
}

} // namespace orvane
