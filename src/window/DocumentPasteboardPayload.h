#pragma once
// The data of the private pasteboard type "com.quillfen.orvane.DocumentPasteboardType":
// one keyed archive whose root is a list of attributed strings, one per selected
// range. Tags travel with their scope, id and value box; a box two tags share,
// and a custom tag template several values name, decode as one shared object.
//
// The data may come from another process, so reading checks it before any of it
// reaches a text: the archive must decode whole (no unknown class, no damaged
// object, no tag whose value does not fit its class), every tag must have an id,
// and tags that share an id must be of one class and share one value box.
#include "platform/foundation/AttributedString.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace orvane {

class DocumentPasteboardPayload {
public:
    DocumentPasteboardPayload() = delete;

    /// The archive of `pieces`; empty when it cannot be written.
    static QByteArray archivedPieces(const QList<platform::AttributedString> &pieces);
    /// The pieces of an archive; none when the data is refused.
    static std::optional<QList<platform::AttributedString>> unarchivedPieces(const QByteArray &data);
};

} // namespace orvane
