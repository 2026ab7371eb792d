#pragma once
// Implemented by a drag source of palette entries (the tags side panel's palette)
// that draws the dragged tag: a text view the drag passes over tells it the zoom
// in percent, so the tag is drawn at the size it will have in that text.
#include <cstdint>

namespace orvane {

class TagsOutlineViewDraggingItem {
public:
    virtual ~TagsOutlineViewDraggingItem() = default;
    virtual void setDraggingItemSize(uint64_t percent) = 0;
};

} // namespace orvane
