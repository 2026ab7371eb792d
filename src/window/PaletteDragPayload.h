#pragma once
// The data of the palette drag type "com.quillfen.orvane.privateDragUTI": an
// archived dictionary with the archived palette entry under "archivedTagEntity"
// and, for a custom tag template, "templateReference", a number that names the
// live template inside the running process.
//
// The entry a drop inserts: the live template the reference names (merged into
// the owner's library first), else the archived entry, which may come from
// another process and is checked: it must name one of the insertable tag
// classes, its value must fit that class, and a custom tag entry must carry a
// template, which joins the owner's library like a live one. Nothing else is
// inserted.
#include <QByteArray>
#include <memory>

namespace orvane {

class TagEntity;
class TagsContainer;

class PaletteDragPayload {
public:
    PaletteDragPayload() = delete;

    /// The entry to insert for drag data, with its template (if any) merged into
    /// `container`'s library; null when the data is refused. A custom tag entry
    /// needs a container; other entries do not.
    static std::shared_ptr<TagEntity> entryToInsert(const QByteArray &data, TagsContainer *container);
};

} // namespace orvane
