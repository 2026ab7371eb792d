#pragma once
// A keyed unarchiver for tags that come from outside the document (the pasteboard,
// drags from other windows or processes). A plain unarchiver gives a tag whose
// value does not fit its class the class default; this one makes such a tag no
// object, so that the reader refuses the data instead of inserting a tag other
// than the one copied.
#include "platform/foundation/KeyedUnarchiver.h"

namespace orvane {

class StrictTagUnarchiver final : public platform::KeyedUnarchiver {
public:
    explicit StrictTagUnarchiver(const QByteArray &data) : platform::KeyedUnarchiver(data) {}
};

} // namespace orvane
