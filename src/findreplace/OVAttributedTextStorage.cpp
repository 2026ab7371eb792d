/*
 * Keeps the find and replace fields free of formatting by passing every attribute change through
 * cleanedAttributes before it reaches the base text storage. Inserted text is cleaned run by run,
 * and set attributes are cleaned whole. Added attributes keep a font only when the caller adds
 * one, so text already in a field keeps its user font.
 */
#include "findreplace/OVAttributedTextStorage.h"

#include "platform/foundation/FontDescriptor.h"

#include <QGuiApplication>

namespace orvane {

using platform::AttributedString;
using platform::Attributes;
using platform::Range;
namespace AttributeName = platform::AttributeName;

namespace {

// The application font's family when a GUI application is running, otherwise a fixed family,
// always at the standard size.
platform::FontDescriptor userFont()
{
    const QString family = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                               ? QGuiApplication::font().family()
                               : QStringLiteral("Sans Serif");
    return platform::FontDescriptor(family, OVAttributedTextStorage::StandardFontSize);
}

} // namespace

Attributes OVAttributedTextStorage::cleanedAttributes(const Attributes &attributes)
{
    // Works on a copy. Names not listed here, tags among them, pass through unchanged, and the
    // font is always set, even when `attributes` had none.
    Attributes cleaned = attributes;
    for (const QString &name : {AttributeName::ParagraphStyle, AttributeName::ForegroundColor,
                                AttributeName::BackgroundColor, AttributeName::Strikethrough,
                                AttributeName::Underline, AttributeName::Shadow})
        cleaned.remove(name);
    cleaned.insert(AttributeName::Font, userFont());
    return cleaned;
}

bool OVAttributedTextStorage::replaceCharacters(Range range, const AttributedString &string)
{
    // The incoming runs are cleaned before they enter, so one edit is reported.
    AttributedString cleaned = string;
    // Runs are read from the untouched `string` while `cleaned` is rewritten, so setting
    // attributes never disturbs the enumeration.
    string.enumerateAttributes(Range{0, string.length()}, AttributedString::LongestEffectiveRangeNotRequired,
                               [&](const Attributes &attributes, Range run, bool &) {
                                   cleaned.setAttributes(cleanedAttributes(attributes), run);
                               });
    return platform::TextStorage::replaceCharacters(range, cleaned);
}

bool OVAttributedTextStorage::setAttributes(const Attributes &attributes, Range range)
{
    return platform::TextStorage::setAttributes(cleanedAttributes(attributes), range);
}

bool OVAttributedTextStorage::addAttributes(const Attributes &attributes, Range range)
{
    Attributes kept = cleanedAttributes(attributes);
    kept.remove(AttributeName::Font); // only a font that is set is replaced
    if (attributes.contains(AttributeName::Font))
        kept.insert(AttributeName::Font, cleanedAttributes({}).value(AttributeName::Font));
    return platform::TextStorage::addAttributes(kept, range);
}

bool OVAttributedTextStorage::addAttribute(const QString &name, const platform::AttributeValue &value, Range range)
{
    // Routed through addAttributes so a single attribute is cleaned by the same rule; an added
    // font becomes the user font.
    return addAttributes(Attributes{{name, value}}, range);
}

} // namespace orvane
