#pragma once
// The text decoder of the previewer's build: the built-in tag classes are read
// as themselves (without values: no tag values are read), custom tags, which the
// build lacks, as placeholders that are removed.
#include "model/PlugInTextDecoder.h"

namespace orvane::plugins {

class PreviewerTextDecoder final : public PlugInTextDecoder {
public:
    PreviewerTextDecoder();
    std::optional<platform::AttributedString> decodeText(const QByteArray &data) const override;
};

} // namespace orvane::plugins
