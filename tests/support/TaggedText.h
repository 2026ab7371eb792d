#pragma once
// Tagged text for tests: built from text and tags in order, and written back as
// its shape, each tag as <class scope id-letter>.
#include "platform/foundation/AttributedString.h"
#include "tags/ControlTag.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <variant>

namespace orvane::test {

using Piece = std::variant<QString, std::shared_ptr<ControlTag>>;

/// Text and tags in order.
platform::AttributedString tagged(std::initializer_list<Piece> pieces);
/// The text with each tag written as <class scope id-letter> (scope "=" global, "+"
/// opening, "-" closing), ids lettered in order of appearance.
QString shapeOf(const platform::AttributedString &text);

} // namespace orvane::test
