#pragma once
// The installed font families and their members, and the font conversions the
// formatting commands make (to another family, size, face or trait). The
// program's catalogue reads QFontDatabase; tests install a fixed catalogue with
// setShared so that results do not depend on the machine's fonts.
//
// A family alias (a generic name such as "Sans Serif" that the desktop resolves to
// a real family) has no members of its own: its bold and italic are made by the
// font engine, so traits can still be set on it. A family that is neither installed
// nor an alias is shown as the default family; the text keeps its own name.
#include "platform/foundation/FontDescriptor.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

class FontCatalog {
public:
    /// The trait masks of the formatting commands (the font manager's numbering).
    enum TraitMask : uint64_t { ItalicTrait = 0x1, BoldTrait = 0x2, UnboldTrait = 0x4, UnitalicTrait = 0x1000000 };

    struct Member {
        /// Unique name of the face across the catalogue: "Family-Style".
        QString postScriptName;
        QString styleName;
        int weight = platform::FontDescriptor::NormalWeight;
        /// Bold 0x2 and italic 0x1.
        uint32_t traits = 0;
    };

    virtual ~FontCatalog();

    /// The installed families, each once, in the catalogue's order.
    virtual QStringList families() const = 0;
    /// The members of `family`, in order; none for an alias or an unknown family.
    virtual std::vector<Member> availableMembersOfFontFamily(const QString &family) const = 0;
    /// Generic names the desktop resolves to a family.
    virtual QStringList familyAliases() const = 0;
    /// The family text without a font is shown in.
    virtual QString defaultFamily() const = 0;

    bool isInstalled(const QString &family) const { return families().contains(family); }
    bool isAlias(const QString &family) const { return familyAliases().contains(family, Qt::CaseInsensitive); }
    /// The family a font is shown in: its own when installed or an alias, else the default.
    QString displayedFamily(const QString &family) const;

    /// The member of the font's family that the font shows; none for an alias.
    std::optional<Member> memberOfFont(const platform::FontDescriptor &font) const;
    /// The face name of a font: its own face, else its member's style name.
    QString faceNameOfFont(const platform::FontDescriptor &font) const;

    // Conversions: none when the catalogue has no face that fits, so the caller
    // keeps the font as it was.
    std::optional<platform::FontDescriptor> convertFontToFamily(const platform::FontDescriptor &font,
                                                                const QString &family) const;
    platform::FontDescriptor convertFontToSize(const platform::FontDescriptor &font, double size) const;
    std::optional<platform::FontDescriptor> convertFontToFace(const platform::FontDescriptor &font,
                                                              const QString &postScriptName) const;
    std::optional<platform::FontDescriptor> convertFontToHaveTrait(const platform::FontDescriptor &font,
                                                                   uint64_t traitMask) const;

    /// The catalogue in use: the installed fonts unless a test set another.
    static FontCatalog &shared();
    /// Replaces the catalogue in use (not owned); null restores the installed fonts.
    static void setShared(FontCatalog *catalog);

private:
    std::optional<platform::FontDescriptor> withTraits(const platform::FontDescriptor &font, const QString &family,
                                                       uint32_t traits) const;
};

} // namespace orvane
