#pragma once
// The tag state of one owner of tagged text (a document, or the find/replace
// fields): whether tags are enabled and visible, the undo manager their changes
// register with, the image scale and the delegate told of tag changes.
//
// Held by its owner as std::shared_ptr; tags and templates keep a weak link.
// Main thread only.
#include "platform/foundation/UndoManager.h"

#include <QPointer>

#include <cstdint>

namespace orvane {

class TagsStateDirectorDelegate;

class TagsStateDirector {
public:
    /// The scales (percent) a director accepts; any other value stores DefaultScaleFactor.
    static constexpr uint64_t DefaultScaleFactor = 125;

    /// Both flags off, scale 0, no undo manager, no delegate.
    TagsStateDirector() = default;
    TagsStateDirector(const TagsStateDirector &) = delete;
    TagsStateDirector &operator=(const TagsStateDirector &) = delete;

    bool isTagsEnabled() const { return m_tagsEnabled; }
    /// Stores the flag, then always tells the delegate (controlTagEnabledStateDidChange),
    /// also when the flag did not change. The owner redraws the tags (updateImage).
    void setIsTagsEnabled(bool enabled);

    bool isTagsVisible() const { return m_tagsVisible; }
    /// Only stores the flag; the owner redraws the tags.
    void setIsTagsVisible(bool visible) { m_tagsVisible = visible; }

    /// Weak: the owner's undo manager (null once it is gone).
    platform::UndoManager *undoManager() const { return m_undoManager.data(); }
    void setUndoManager(platform::UndoManager *undoManager);

    uint64_t scaleFactorType() const { return m_scaleFactor; }
    /// 25, 50, 75, 100, 125, 150, 175, 200, 300, 400 or 800 is stored; any other value stores 125.
    void setScaleFactorType(uint64_t percent);
    static bool isValidScaleFactor(uint64_t percent);

    /// Non-owning; the delegate clears it before it goes away.
    TagsStateDirectorDelegate *delegate() const { return m_delegate; }
    void setDelegate(TagsStateDirectorDelegate *delegate) { m_delegate = delegate; }

private:
    bool m_tagsEnabled = false;
    bool m_tagsVisible = false;
    QPointer<platform::UndoManager> m_undoManager;
    uint64_t m_scaleFactor = 0;
    TagsStateDirectorDelegate *m_delegate = nullptr;
};

} // namespace orvane
