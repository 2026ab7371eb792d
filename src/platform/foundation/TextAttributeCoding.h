#pragma once
// Keyed-archive forms of text attribute values, under the platform's public class
// names and keys where those are publicly known, ours where not:
//
//   NSColor            "NSColorSpace" 1 calibrated RGB, 2 device RGB, 3 calibrated white,
//                      4 device white; "NSRGB" data "r g b[ a]" / "NSWhite" data "w[ a]"
//                      (ASCII decimals, alpha only when not 1, ending in NUL)
//   NSFont             "NSName" family, "NSSize" point size (double); ours: "OVFace" face
//                      name, "OVTraits" trait mask (italic 1, bold 2), "OVWeight" (100–900),
//                      each only when set / not the default
//   NSParagraphStyle   "NSAlignment", "NSTabStops" (array of NSTextTab; $null for the default
//                      tabs), "NSLineSpacing", "NSParagraphSpacing", "NSParagraphSpacingBefore",
//                      "NSHeadIndent", "NSTailIndent", "NSFirstLineHeadIndent",
//                      "NSLineHeightMultiple", "NSMinLineHeight", "NSMaxLineHeight",
//                      "NSDefaultTabInterval" (doubles, only when not 0), "NSLineBreakMode"
//                      (when not 0), "NSWritingDirection" (direction + 1, when not natural),
//                      "NSTextLists" (array of NSTextList, when there are lists)
//   NSTextTab          "NSLocation" (double), "NSTextAlignment" (when not left)
//   NSTextList         see TextList
//   NSShadow           "NSShadowHoriz", "NSShadowVert", "NSShadowBlurRadius" (doubles),
//                      "NSShadowColor" (NSColor, when set)
//   NSValue (a size)   "NS.special" 2, "NS.sizeval" "{width, height}"
//   NSURL              "NS.base" ($null or NSURL), "NS.relative" (string)
//   NSTextAttachment   see TextAttachment (subclasses code themselves)
//
// Plain values: booleans, integers and doubles as numbers, strings as strings,
// byte arrays as data.
#include "ArchiveValue.h"
#include "AttributeValue.h"

#include <QStringList>
#include <optional>

namespace orvane::platform {

class TextAttributeCoding {
public:
    /// Registers the text classes with CodingRegistry (once; later calls do nothing).
    /// Every helper here calls it; code that decodes text with its own unarchiver
    /// calls it before decoding.
    static void registerClasses();

    /// The classes an attribute dictionary of archived text accepts (values and
    /// containers); attachment subclasses are accepted as "NSTextAttachment".
    static QStringList attributeValueClasses();

    /// The archive form of one value; null for a null value.
    static ArchiveValue toArchiveValue(const AttributeValue &value);
    /// The value of an archive value; none for a value that is not an attribute value.
    static std::optional<AttributeValue> fromArchiveValue(const ArchiveValue &value);

    /// An attribute dictionary as an "NSDictionary".
    static ArchiveValue toArchiveValue(const Attributes &attributes);
    /// None when the value is not a dictionary or holds something that is not an
    /// attribute value. An "NSAttachment" entry that is not an attachment is dropped.
    static std::optional<Attributes> attributesFromArchiveValue(const ArchiveValue &value);
};

} // namespace orvane::platform
