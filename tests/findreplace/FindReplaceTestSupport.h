#pragma once
// Builders of tagged text for the find/replace tests: text and tags in order,
// and a text's shape with its tags written as <class scope id-letter>.
#include "platform/foundation/AttributedString.h"
#include "tags/ControlTag.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <utility>
#include <variant>

namespace orvane::test {

using Piece = std::variant<QString, std::shared_ptr<ControlTag>>;
using TagPtr = std::shared_ptr<ControlTag>;

/// Text and tags in order.
platform::AttributedString taggedText(std::initializer_list<Piece> pieces);
/// The text with each tag written as <class scope letter>: scope "=" global, "+"
/// opening, "-" closing; ids lettered in order of appearance.
QString shape(const platform::AttributedString &text);

TagPtr rate(double wordsPerMinute);
TagPtr volume(double level);
/// Local pairs sharing one id and one value box.
std::pair<TagPtr, TagPtr> ratePair(double wordsPerMinute);
std::pair<TagPtr, TagPtr> volumePair(double level);
std::pair<TagPtr, TagPtr> skipPair();

} // namespace orvane::test
