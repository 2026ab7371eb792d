#pragma once
// The text decoder of a build without any tag class (the indexer's): every tag
// is read as a placeholder and removed.
#include "model/PlugInTextDecoder.h"

namespace orvane::plugins {

class TaglessTextDecoder final : public PlugInTextDecoder {
public:
    TaglessTextDecoder();
    std::optional<platform::AttributedString> decodeText(const QByteArray &data) const override;
};

} // namespace orvane::plugins
