/*
 * Lets a build read archived text holding tag classes it lacks. Each named class is registered
 * with a factory that builds a TagPlaceholder, and after decoding, the characters carrying
 * placeholders are deleted from a copy of the text. Registration has to come before any text is
 * decoded.
 */
#include "model/TagPlaceholder.h"

#include "platform/foundation/CodingRegistry.h"

#include <vector>

namespace orvane::plugins {

using platform::AttributedString;
using platform::AttributeValue;
using platform::Range;

QStringList TagPlaceholder::applicationTagClassNames()
{
    return {QStringLiteral("SilenceTag"), QStringLiteral("VolumeTag"),   QStringLiteral("RateTag"),
            QStringLiteral("TextModeTag"), QStringLiteral("VoiceTag"),   QStringLiteral("LanguageTag"),
            QStringLiteral("ChapterTag"),  QStringLiteral("SkipTextTag"), QStringLiteral("CustomTag")};
}

void TagPlaceholder::standInForClasses(const QStringList &classNames)
{
    for (const QString &name : classNames) {
        // The chain mirrors a tag's ancestry so the decoder accepts the placeholder where a tag
        // was stored; the captured name gives each placeholder its own class.
        platform::CodingRegistry::registerClass(
            {name, QStringLiteral("ControlTag"), QStringLiteral("NSTextAttachment"), QStringLiteral("NSObject")},
            [name] { return std::make_shared<TagPlaceholder>(name); });
    }
}

AttributedString TagPlaceholder::removingPlaceholders(const AttributedString &text)
{
    std::vector<Range> ranges;
    // Walked in reverse, so ranges are collected from the end of the text towards its start.
    text.enumerateAttribute(platform::AttributeName::Attachment, Range{0, text.length()},
                            AttributedString::Reverse,
                            [&](const AttributeValue &value, Range range, bool &) {
        if (std::dynamic_pointer_cast<TagPlaceholder>(value.attachment()))
            ranges.push_back(range);
    });
    if (ranges.empty())
        return text;
    AttributedString result = text;
    for (const Range &range : ranges) // from the end, so earlier ranges stay valid
        result.deleteCharacters(range);
    return result;
}

} // namespace orvane::plugins
