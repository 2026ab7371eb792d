/*
 * Implements the shared catalogue logic on top of the four virtual queries (families, members,
 * aliases, default family), so any subclass gets it. A font is matched to a member by its exact
 * face name, or else by its bold and italic traits and the nearest weight, with width variants
 * pushed aside. Each conversion copies the font and overwrites the family, face, traits and weight
 * from the chosen member. shared() returns the catalogue given to setShared when there is one, and
 * otherwise a function-local system catalogue.
 */
#include "window/FontCatalog.h"

#include "window/SystemFontCatalog.h"

#include <cstdlib>

namespace orvane {

using platform::FontDescriptor;

namespace {

// The catalogue given to setShared. It is not owned, and null selects the system catalogue.
FontCatalog *g_shared = nullptr;

/// Of the members with `traits`, the plain one nearest `weight`: families list
/// their condensed, light or expanded faces beside the regular one, in any order.
const FontCatalog::Member *bestMember(const std::vector<FontCatalog::Member> &members, uint32_t traits, int weight)
{
    // bestScore is only read once best is set, so its starting value never competes.
    const FontCatalog::Member *best = nullptr;
    int bestScore = 0;
    for (const FontCatalog::Member &member : members) {
        if (member.traits != traits)
            continue;
        static const char *const widths[] = {"Condensed", "Narrow", "Expanded", "Extended", "Wide", "Compressed"};
        // The score is the weight distance plus 10000 for each width word in the style name, so a
        // width variant loses to any plain face that is less than 10000 away. For example, with a
        // target of 400, "Condensed" at 400 scores 10000 and "Light" at 300 scores 100, so Light
        // wins.
        int score = std::abs(member.weight - weight);
        for (const char *width : widths) {
            if (member.styleName.contains(QLatin1String(width), Qt::CaseInsensitive))
                score += 10000;
        }
        // The comparison is strict, so on a tie the earlier member is kept and the catalogue order
        // decides.
        if (!best || score < bestScore) {
            best = &member;
            bestScore = score;
        }
    }
    // Null when no member has exactly these traits, including when the member list is empty.
    return best;
}

// The target weight comes from the traits rather than from the old font, so a family switch picks
// the new family's regular or bold face.
int plainWeight(uint32_t traits) { return (traits & FontDescriptor::Bold) ? 700 : FontDescriptor::NormalWeight; }

// Starts from a copy of the font, so its other settings, such as the point size, are kept.
FontDescriptor withMember(const FontDescriptor &font, const QString &family, const FontCatalog::Member &member)
{
    FontDescriptor converted = font;
    converted.setFamily(family);
    converted.setFace(member.styleName);
    converted.setTraits(member.traits);
    converted.setWeight(member.weight);
    return converted;
}

} // namespace

FontCatalog::~FontCatalog() = default;

FontCatalog &FontCatalog::shared()
{
    static SystemFontCatalog system;
    // The system catalogue is built on the first call, even when a test catalogue is set.
    return g_shared ? *g_shared : system;
}

void FontCatalog::setShared(FontCatalog *catalog) { g_shared = catalog; }

QString FontCatalog::displayedFamily(const QString &family) const
{
    if (isInstalled(family) || isAlias(family))
        return family;
    return defaultFamily();
}

std::optional<FontCatalog::Member> FontCatalog::memberOfFont(const FontDescriptor &font) const
{
    // Members are looked up under the displayed family, so a font whose family is not installed is
    // matched against the default family's members.
    const std::vector<Member> members = availableMembersOfFontFamily(displayedFamily(font.family()));
    // An exact face name wins. Only when no member has that name does matching fall back to traits
    // and weight.
    if (!font.face().isEmpty()) {
        for (const Member &member : members) {
            if (member.styleName == font.face())
                return member;
        }
    }
    // Only the bold and italic bits are kept, so any other trait bits cannot block an exact trait
    // match in bestMember.
    const uint32_t traits = font.traits() & (FontDescriptor::Bold | FontDescriptor::Italic);
    if (const Member *member = bestMember(members, traits, font.weight()))
        return *member;
    return std::nullopt;
}

QString FontCatalog::faceNameOfFont(const FontDescriptor &font) const
{
    // The font's own face is returned without checking that its family has such a face.
    if (!font.face().isEmpty())
        return font.face();
    if (const std::optional<Member> member = memberOfFont(font))
        return member->styleName;
    return QString();
}

std::optional<FontDescriptor> FontCatalog::withTraits(const FontDescriptor &font, const QString &family,
                                                      uint32_t traits) const
{
    if (isAlias(family)) {
        // The font engine makes the bold and italic of an alias.
        FontDescriptor converted = font;
        converted.setFamily(family);
        converted.setFace(QString());
        converted.setBold(traits & FontDescriptor::Bold);
        converted.setItalic(traits & FontDescriptor::Italic);
        return converted;
    }
    // For a real family, the result is the member with exactly these traits nearest the plain
    // weight. A family without, for example, an italic face gives none, and the font is left
    // unchanged.
    const std::vector<Member> members = availableMembersOfFontFamily(family);
    if (const Member *member = bestMember(members, traits, plainWeight(traits)))
        return withMember(font, family, *member);
    return std::nullopt;
}

std::optional<FontDescriptor> FontCatalog::convertFontToFamily(const FontDescriptor &font, const QString &family) const
{
    return withTraits(font, family, font.traits() & (FontDescriptor::Bold | FontDescriptor::Italic));
}

FontDescriptor FontCatalog::convertFontToSize(const FontDescriptor &font, double size) const
{
    FontDescriptor converted = font;
    // Only the point size changes and no catalogue lookup is made, so this conversion cannot fail.
    converted.setPointSize(size);
    return converted;
}

std::optional<FontDescriptor> FontCatalog::convertFontToFace(const FontDescriptor &font,
                                                             const QString &postScriptName) const
{
    // The family is found by a "Family-" prefix of the PostScript name, and the member by its
    // exact name. A family whose prefix matches but whose members do not lets the search go on to
    // the next family.
    for (const QString &family : families()) {
        if (!postScriptName.startsWith(family + QLatin1Char('-')))
            continue;
        for (const Member &member : availableMembersOfFontFamily(family)) {
            if (member.postScriptName != postScriptName)
                continue;
            return withMember(font, family, member);
        }
    }
    return std::nullopt;
}

std::optional<FontDescriptor> FontCatalog::convertFontToHaveTrait(const FontDescriptor &font, uint64_t traitMask) const
{
    // Starts from the current bold and italic, then applies the mask. Clears come after sets, so a
    // mask with both BoldTrait and UnboldTrait ends up not bold.
    uint32_t traits = font.traits() & (FontDescriptor::Bold | FontDescriptor::Italic);
    if (traitMask & BoldTrait)
        traits |= FontDescriptor::Bold;
    if (traitMask & UnboldTrait)
        traits &= ~uint32_t(FontDescriptor::Bold);
    if (traitMask & ItalicTrait)
        traits |= FontDescriptor::Italic;
    if (traitMask & UnitalicTrait)
        traits &= ~uint32_t(FontDescriptor::Italic);
    // A family that is not installed keeps its name in the text: the trait is set
    // on the font as it stands rather than losing the family.
    if (!isInstalled(font.family()) && !isAlias(font.family())) {
        FontDescriptor converted = font;
        converted.setFace(QString());
        converted.setBold(traits & FontDescriptor::Bold);
        converted.setItalic(traits & FontDescriptor::Italic);
        return converted;
    }
    return withTraits(font, font.family(), traits);
}

} // namespace orvane
