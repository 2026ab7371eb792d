#pragma once
// How both property-list writers lay out a dictionary. A key a file cannot hold
// as it is (a lone surrogate, written as U+FFFD) reads back as another key, which
// may sort elsewhere: the entries are written in the order their keys have when
// read back, so that writing again what was read gives the same bytes.
#include "PropertyList.h"

#include <deque>
#include <utility>
#include <vector>

namespace orvane::platform {

/// `text` with each lone surrogate replaced by U+FFFD.
QString withoutLoneSurrogates(const QString &text);

/// The entries of `dictionary` under the keys as written, in the order of those
/// keys; of keys that become equal, the first stays. Keys that change are kept in
/// `changedKeys`, which must outlive the result.
std::vector<std::pair<const QString *, const PropertyList *>>
entriesAsWritten(const PropertyList::Dictionary &dictionary, std::deque<QString> &changedKeys);

} // namespace orvane::platform
