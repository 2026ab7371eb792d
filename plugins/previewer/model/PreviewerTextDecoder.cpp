#include "previewer/model/PreviewerTextDecoder.h"

#include "model/TagPlaceholder.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTag.h"
#include "tags/TextUnarchiver.h"

#include <mutex>

namespace orvane::plugins {

PreviewerTextDecoder::PreviewerTextDecoder()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The built-in classes first: registering them later would bring the
        // custom tag back in place of its placeholder.
        ControlTagClass::registerBuiltInClasses();
        TagPlaceholder::standInForClasses({CustomTag::ClassName});
    });
}

std::optional<platform::AttributedString> PreviewerTextDecoder::decodeText(const QByteArray &data) const
{
    const std::optional<platform::AttributedString> text = TextUnarchiver::unarchiveText({}, data);
    if (!text)
        return std::nullopt;
    return TagPlaceholder::removingPlaceholders(*text);
}

} // namespace orvane::plugins
