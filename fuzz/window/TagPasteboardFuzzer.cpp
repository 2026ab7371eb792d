// Feeds arbitrary bytes to the readers of the two private pasteboard types, as
// another process could put them on the clipboard or in a drag: tagged text
// (chosen by an even first byte) and a palette entry (odd). Reading must neither
// crash nor hang, and what it accepts must be tags that fit their classes.
#include "tags/ControlTag.h"
#include "tags/TagEntity.h"
#include "tags/TagsAnalysis.h"
#include "window/DocumentPasteboardPayload.h"
#include "window/PaletteDragPayload.h"

#include <cstdint>
#include <cstdlib>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        const auto pieces = DocumentPasteboardPayload::unarchivedPieces(bytes);
        if (!pieces)
            return 0;
        for (const auto &piece : *pieces) {
            TagsAnalysis::enumerateControlTags(piece, platform::Range{0, piece.length()}, false,
                                               [](const std::shared_ptr<ControlTag> &tag, uint64_t, bool &) {
                if (tag->tagId().isEmpty() || !tag->canUseTagValue(tag->controlTagValue()))
                    std::abort();
            });
        }
    } else if (const auto entry = PaletteDragPayload::entryToInsert(bytes, nullptr)) {
        if (!entry->controlTagClass())
            std::abort();
    }
    return 0;
}
