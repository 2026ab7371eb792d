#pragma once
// Tags for the find/replace tests; tagged text is built and shown with
// support/TaggedText.h.
#include "support/TaggedText.h"
#include "tags/ControlTag.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <utility>
#include <variant>

namespace orvane::test {

using TagPtr = std::shared_ptr<ControlTag>;

TagPtr rate(double wordsPerMinute);
TagPtr volume(double level);
/// Local pairs sharing one id and one value box.
std::pair<TagPtr, TagPtr> ratePair(double wordsPerMinute);
std::pair<TagPtr, TagPtr> volumePair(double level);
std::pair<TagPtr, TagPtr> skipPair();

} // namespace orvane::test
