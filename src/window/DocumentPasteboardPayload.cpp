/*
 * Writes and reads the document's private pasteboard data. Both directions first register the
 * built-in tag classes and the custom template's coding class, so the archiver knows them. Reading
 * refuses the whole paste at the first problem: empty data, or an archive the strict unarchiver
 * cannot decode or whose root is not a list. An item that is not attributed text, or tags that
 * fail the pairing check, also refuse it.
 */
#include "window/DocumentPasteboardPayload.h"

#include "platform/foundation/AttributedStringCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Log.h"
#include "tags/ControlTag.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTagTemplate.h"
#include "tags/StrictTagUnarchiver.h"
#include "tags/TagsAnalysis.h"

#include <QHash>

namespace orvane {

using platform::ArchiveValue;
using platform::AttributedString;

namespace {

void registerClasses()
{
    ControlTagClass::registerBuiltInClasses();
    CustomTagTemplate::registerCodingClass();
}

// Tags that share an id are the halves of one pair: one class, one value box.
bool tagsAreConsistent(const QList<AttributedString> &pieces)
{
    // Holds the first tag seen for each id across all pieces, so the two halves of a pair may lie
    // in different pieces.
    QHash<QString, std::shared_ptr<ControlTag>> first;
    bool consistent = true;
    for (const AttributedString &piece : pieces) {
        TagsAnalysis::enumerateControlTags(piece, platform::Range{0, piece.length()}, false,
                                           [&](const std::shared_ptr<ControlTag> &tag, uint64_t, bool &stop) {
            if (tag->tagId().isEmpty()) {
                consistent = false;
            } else if (const auto seen = first.value(tag->tagId())) {
                // A later tag with a known id must match the first tag's class name and hold the
                // very same value container, compared by pointer. Two tags with equal but separate
                // boxes therefore fail.
                consistent = seen->className() == tag->className()
                             && seen->existingTagValueContainer() == tag->existingTagValueContainer();
            } else {
                first.insert(tag->tagId(), tag);
            }
            // Stops the enumeration at the first inconsistent tag; the loop below then returns
            // false.
            stop = !consistent;
        });
        if (!consistent)
            return false;
    }
    return true;
}

} // namespace

QByteArray DocumentPasteboardPayload::archivedPieces(const QList<AttributedString> &pieces)
{
    registerClasses();
    ArchiveValue::Array list;
    for (const AttributedString &piece : pieces)
        list.append(platform::AttributedStringCoding::archiveValue(piece));
    return platform::KeyedArchiver::archivedData(ArchiveValue::fromArray(list));
}

std::optional<QList<AttributedString>> DocumentPasteboardPayload::unarchivedPieces(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    registerClasses();
    StrictTagUnarchiver coder(data);
    // The accepted root classes are a list plus the classes AttributedStringCoding names for
    // attributed text.
    const ArchiveValue root = coder.decodeRootObjectOfClasses(
        QStringList{QStringLiteral("NSArray")} + platform::AttributedStringCoding::acceptedClasses());
    // Anything the archive held that could not be read whole refuses all of it:
    // dropping one damaged tag would paste a text other than the one copied.
    if (coder.failed() || !root.isArray()) {
        OV_LOG("document pasteboard: the data is not a list of tagged texts; nothing pasted");
        return std::nullopt;
    }
    QList<AttributedString> pieces;
    for (const ArchiveValue &item : root.toArray()) {
        std::optional<AttributedString> piece = platform::AttributedStringCoding::fromArchiveValue(item);
        if (!piece) {
            OV_LOG("document pasteboard: an item of the list is not tagged text; nothing pasted");
            return std::nullopt;
        }
        pieces.append(std::move(*piece));
    }
    if (!tagsAreConsistent(pieces)) {
        OV_LOG("document pasteboard: tags without id, or tags of one id that are no pair; nothing pasted");
        return std::nullopt;
    }
    return pieces;
}

} // namespace orvane
