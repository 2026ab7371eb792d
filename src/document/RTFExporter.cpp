/*
 * The tags are the attachments of the text, so stripping them keeps every run without an
 * attachment.
 */
#include "document/RTFExporter.h"

#include "document/ImportUtils.h"

namespace orvane {

platform::AttributedString RTFExporter::stringByRemovingTags(const platform::AttributedString &text)
{
    return ImportUtils::createCopyWithoutAttachments(text);
}

} // namespace orvane
