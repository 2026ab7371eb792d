/*
 * Implements the director's setters: enabling always notifies the delegate, and the scale setter
 * checks percentages against a fixed list.
 */
#include "tags/TagsStateDirector.h"

#include "tags/TagsStateDirectorDelegate.h"

#include <algorithm>
#include <array>

namespace orvane {

void TagsStateDirector::setIsTagsEnabled(bool enabled)
{
    m_tagsEnabled = enabled;
    // Always told, even without a change: the owner refreshes its tags and panel.
    if (m_delegate)
        m_delegate->controlTagEnabledStateDidChange();
}

void TagsStateDirector::setUndoManager(platform::UndoManager *undoManager) { m_undoManager = undoManager; }

bool TagsStateDirector::isValidScaleFactor(uint64_t percent)
{
    static constexpr std::array<uint64_t, 11> scales{25, 50, 75, 100, 125, 150, 175, 200, 300, 400, 800};
    return std::find(scales.begin(), scales.end(), percent) != scales.end();
}

void TagsStateDirector::setScaleFactorType(uint64_t percent)
{
    // Passing the current value returns early, so 0 on a fresh director stays 0 rather than
    // becoming 125.
    if (percent == m_scaleFactor)
        return;
    // Example: 90 is not listed, so 125 is stored; 300 is stored as given.
    m_scaleFactor = isValidScaleFactor(percent) ? percent : DefaultScaleFactor;
}

} // namespace orvane
