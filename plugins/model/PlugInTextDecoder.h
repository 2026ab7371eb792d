#pragma once
// How a plug-in's build decodes the document text ("text.plist"): what stands in
// for the tag classes the build lacks differs between the builds.
#include "platform/foundation/AttributedString.h"

#include <QByteArray>
#include <optional>

namespace orvane::plugins {

class PlugInTextDecoder {
public:
    virtual ~PlugInTextDecoder() = default;
    /// The text of a keyed archive whose root is attributed text, with every tag
    /// the build lacks removed; none when the data hold no such text.
    virtual std::optional<platform::AttributedString> decodeText(const QByteArray &data) const = 0;
};

} // namespace orvane::plugins
