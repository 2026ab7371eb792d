#pragma once
// An entry of an open-tag stack of a processing pass: where the tag (or the
// detected language run) stands, the value it set and its tag id.
#include <QString>

#include <cstdint>

namespace orvane {

template <class Value>
struct OpenedTagInfo {
    uint64_t location = 0;
    Value value{};
    QString tagID;
};

} // namespace orvane
