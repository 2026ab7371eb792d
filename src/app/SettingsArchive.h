#pragma once
// The stored forms of the settings' text values: colours, fonts and shadows are
// kept as keyed archives (data) inside the settings, the other typing
// attributes as plain property-list values.
#include "platform/foundation/AttributeValue.h"

#include <QByteArray>
#include <QVariantMap>

#include <optional>

namespace orvane {

class SettingsArchive {
public:
    /// The archive of a colour; empty when it cannot be made.
    static QByteArray archivedColor(const platform::Color &color);
    /// None when the data is empty or is not an archived colour.
    static std::optional<platform::Color> colorFromArchive(const QByteArray &data);

    /// The stored form of typing attributes: font, foreground, underline and
    /// strikethrough colours and shadow archived, numbers, strings and data as
    /// they are. None without a font (or when it cannot be archived). Entries a
    /// settings file cannot hold, or holding a value of the wrong kind, are left out.
    static std::optional<QVariantMap> storedTypingAttributes(const platform::Attributes &attributes);
    /// The attributes of the stored form. The font is always present: `fallbackFont`
    /// when it is missing or cannot be read; other entries that cannot be read are left out.
    static platform::Attributes typingAttributesFromStored(const QVariantMap &stored,
                                                           const platform::FontDescriptor &fallbackFont);

    /// The desktop's general font (family and size); a plain sans-serif font
    /// when no GUI application runs.
    static platform::FontDescriptor generalFont();
};

} // namespace orvane
