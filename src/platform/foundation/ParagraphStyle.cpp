/*
 * Keeps a paragraph style's tab stops ordered by location. Replacing sorts the new stops, adding
 * inserts at the sorted position, and removing deletes one equal stop.
 */
#include "ParagraphStyle.h"

#include <algorithm>

namespace orvane::platform {

std::vector<TextTab> ParagraphStyle::defaultTabStops()
{
    std::vector<TextTab> tabs;
    tabs.reserve(12);
    // Gives left tabs at 28, 56, … 336 points.
    for (int i = 1; i <= 12; ++i)
        tabs.push_back(TextTab{TextAlignment::Left, 28.0 * i});
    return tabs;
}

void ParagraphStyle::setTabStops(std::vector<TextTab> tabs)
{
    // stable_sort keeps tabs at the same location in the order they were given.
    std::stable_sort(tabs.begin(), tabs.end(),
                     [](const TextTab &a, const TextTab &b) { return a.location < b.location; });
    tabStops = std::move(tabs);
}

void ParagraphStyle::addTabStop(TextTab tab)
{
    // upper_bound places a new tab after any existing tabs at the same location.
    const auto at = std::upper_bound(tabStops.begin(), tabStops.end(), tab,
                                     [](const TextTab &a, const TextTab &b) { return a.location < b.location; });
    tabStops.insert(at, tab);
}

void ParagraphStyle::removeTabStop(const TextTab &tab)
{
    // Only the first stop equal in both alignment and location is removed; if none is equal, the
    // list is unchanged.
    const auto it = std::find(tabStops.begin(), tabStops.end(), tab);
    if (it != tabStops.end())
        tabStops.erase(it);
}

} // namespace orvane::platform
