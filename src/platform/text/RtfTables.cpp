/*
 * Turns what the RTF reader gathers into this library's attributes: fonts and colours are looked
 * up by their RTF indexes, twips become points (20 per point), and half-points become points.
 * characterAttributes and codePageFor resolve a format's font through defaultFont when the format
 * names none. paragraphStyle builds list levels through textList, which caches one TextList per
 * override and level in m_textLists. markerFormat turns a list level's \levelmarker, or its
 * \leveltext and \levelnfc, into a marker format string.
 */
#include "RtfTables.h"

#include "platform/foundation/TextList.h"

#include <QUrl>
#include <algorithm>

namespace orvane::platform {

namespace {

// Family used when a font index is missing from the table, or when a name is empty or only white
// space.
const QString DefaultFamily = QStringLiteral("Helvetica");

// A twip is a twentieth of a point, so 720 twips give 36 points.
double twipsToPoints(int twips) { return twips / 20.0; }

} // namespace

int RtfTables::codePageFor(const RtfCharFormat &format) const
{
    // -1 (no \f seen) falls back to the \deff font. A font whose code page is 0 uses the
    // document's code page.
    const int index = format.font >= 0 ? format.font : defaultFont;
    if (auto it = fonts.constFind(index); it != fonts.constEnd() && it->codePage > 0)
        return it->codePage;
    return documentCodePage;
}

void RtfTables::splitFontName(const QString &name, QString *family, uint32_t *traits)
{
    struct Suffix {
        const char16_t *text;
        uint32_t traits;
    };
    static const Suffix suffixes[] = {
        {u"-BoldItalic", FontDescriptor::Bold | FontDescriptor::Italic},
        {u"-BoldOblique", FontDescriptor::Bold | FontDescriptor::Italic},
        {u"-Bold", FontDescriptor::Bold},
        {u"-Italic", FontDescriptor::Italic},
        {u"-Oblique", FontDescriptor::Italic},
        {u"-Regular", 0},
        {u"-Roman", 0},
    };
    *family = name.trimmed();
    *traits = 0;
    for (const Suffix &s : suffixes) {
        const QString suffix = QString::fromUtf16(s.text);
        // The size test leaves a name that is only a suffix, such as "-Bold", whole. Only the
        // first matching suffix is removed, so "Helvetica-BoldOblique" gives "Helvetica" with Bold
        // and Italic.
        if (family->size() > suffix.size() && family->endsWith(suffix)) {
            family->chop(suffix.size());
            *traits = s.traits;
            break;
        }
    }
    if (family->isEmpty())
        *family = DefaultFamily;
}

std::optional<Color> RtfTables::color(int index) const
{
    // Index 0 is the table's leading "auto" entry and negatives are not indexes, so both give no
    // colour.
    if (index <= 0)
        return std::nullopt;
    const size_t i = size_t(index);
    // An expanded entry for the same index wins over the plain one. An index past both tables, or
    // an "auto" entry, gives none.
    if (i < expandedColors.size() && expandedColors[i])
        return expandedColors[i];
    if (i < colors.size())
        return colors[i];
    return std::nullopt;
}

Attributes RtfTables::characterAttributes(const RtfCharFormat &format) const
{
    Attributes attributes;
    QString family = DefaultFamily;
    uint32_t traits = 0;
    const int index = format.font >= 0 ? format.font : defaultFont;
    if (auto it = fonts.constFind(index); it != fonts.constEnd())
        splitFontName(it->name, &family, &traits);
    // Half-points become points, so \fs24 gives 12. \b and \i add to the traits taken from the
    // name but never remove them, so "Helvetica-Bold" stays bold under \b0.
    FontDescriptor font(family, format.halfPoints / 2.0, traits);
    if (format.bold)
        font.setBold(true);
    if (format.italic)
        font.setItalic(true);
    attributes.insert(AttributeName::Font, font);
    if (auto c = color(format.foreground))
        attributes.insert(AttributeName::ForegroundColor, *c);
    if (auto c = color(format.background))
        attributes.insert(AttributeName::BackgroundColor, *c);
    // Zero values are left out rather than stored, so plain text carries only the font.
    if (format.underline)
        attributes.insert(AttributeName::Underline, format.underline);
    if (format.strikethrough)
        attributes.insert(AttributeName::Strikethrough, format.strikethrough);
    if (format.superscript)
        attributes.insert(AttributeName::Superscript, int64_t(format.superscript));
    if (format.baselineHalfPoints)
        attributes.insert(AttributeName::BaselineOffset, format.baselineHalfPoints / 2.0);
    if (!format.link.isEmpty())
        attributes.insert(AttributeName::Link, QUrl(format.link));
    return attributes;
}

ParagraphStyle RtfTables::paragraphStyle(const RtfParagraphFormat &format)
{
    ParagraphStyle style;
    style.alignment = format.alignment;
    style.paragraphSpacingBefore = twipsToPoints(format.spaceBefore);
    style.paragraphSpacing = twipsToPoints(format.spaceAfter);
    // With \slmult1, \sl counts 240 per single line, so \sl360 gives 1.5. A positive value without
    // it is a minimum height. A negative value is exact: \sl-280 sets both minimum and maximum to
    // 14 points.
    if (format.lineSpacing > 0 && format.lineSpacingMultiple)
        style.lineHeightMultiple = format.lineSpacing / 240.0;
    else if (format.lineSpacing > 0)
        style.minimumLineHeight = twipsToPoints(format.lineSpacing);
    else if (format.lineSpacing < 0)
        style.minimumLineHeight = style.maximumLineHeight = twipsToPoints(-format.lineSpacing);
    // Explicit \slminimum and \slmaximum come after \sl and override what it set.
    if (format.minimumLineHeight > 0)
        style.minimumLineHeight = twipsToPoints(format.minimumLineHeight);
    if (format.maximumLineHeight > 0)
        style.maximumLineHeight = twipsToPoints(format.maximumLineHeight);
    style.lineSpacing = twipsToPoints(std::max(0, format.leading));
    style.headIndent = twipsToPoints(std::max(0, format.leftIndent));
    // \fi is relative to \li: \li720\fi-360 gives a head indent of 36 points and a first line at
    // 18. A result below zero is held at 0.
    style.firstLineHeadIndent = twipsToPoints(std::max(0, format.leftIndent + format.firstLineIndent));
    // A right indent becomes a negative tail indent.
    style.tailIndent = format.rightIndent > 0 ? -twipsToPoints(format.rightIndent) : 0.0;
    if (!format.tabs.empty())
        style.setTabStops(std::vector<TextTab>(format.tabs.begin(), format.tabs.end()));
    style.baseWritingDirection = format.direction;
    // A paragraph at level 2 gets three lists, outermost first. Levels past 8 are clamped to 8 and
    // negative ones to 0.
    if (format.listOverride > 0) {
        const int deepest = std::clamp(format.listLevel, 0, MaxListLevels - 1);
        for (int level = 0; level <= deepest; ++level)
            style.textLists.push_back(textList(format.listOverride, level));
    }
    return style;
}

std::shared_ptr<TextList> RtfTables::textList(int override, int level)
{
    // The cache gives every paragraph of the same override and level the same TextList object.
    const QPair<int, int> key(override, level);
    if (auto it = m_textLists.constFind(key); it != m_textLists.constEnd())
        return *it;
    RtfListLevel definition;
    // An override with no id maps to -1, and a level past a definition's levels finds nothing.
    // Either way the default RtfListLevel is used: a bullet starting at 1 whose empty text gives
    // "{disc}".
    const int id = listIdByOverride.value(override, -1);
    for (const RtfListDefinition &list : lists) {
        if (list.id == id && size_t(level) < list.levels.size()) {
            definition = list.levels[size_t(level)];
            break;
        }
    }
    auto list = std::make_shared<TextList>(markerFormat(definition), 0, definition.startAt);
    m_textLists.insert(key, list);
    return list;
}

QString RtfTables::markerFormat(const RtfListLevel &level)
{
    if (!level.marker.isEmpty())
        return level.marker;
    // The level text: a length character, then literal characters and the
    // placeholders 0–8 of level numbers. Literal text after the last
    // placeholder is the marker's suffix ("." in "1.").
    QString literalBefore, literalAfter;
    bool placeholderSeen = false;
    // Index 0 is the length character and is skipped. Example: level text "\x02\x00." meets
    // placeholder 0 and then ".", so literalAfter is "." and a decimal level gives "{decimal}.".
    for (qsizetype i = 1; i < level.levelText.size(); ++i) {
        const QChar c = level.levelText.at(i);
        // Each placeholder clears literalAfter, so only text after the last one survives. ";" is
        // dropped.
        if (c.unicode() < 9) {
            placeholderSeen = true;
            literalAfter.clear();
        } else if (c != u';') {
            (placeholderSeen ? literalAfter : literalBefore).append(c);
        }
    }
    switch (level.numberFormat) {
    case 0: return QStringLiteral("{decimal}") + literalAfter;
    case 1: return QStringLiteral("{upper-roman}") + literalAfter;
    case 2: return QStringLiteral("{lower-roman}") + literalAfter;
    case 3: return QStringLiteral("{upper-alpha}") + literalAfter;
    case 4: return QStringLiteral("{lower-alpha}") + literalAfter;
    // 255 is a level with no number, whose marker is its literal text.
    case 255: return literalBefore;
    default: break;
    }
    static const QHash<char16_t, QString> bullets = {
        {0x2022, QStringLiteral("{disc}")},    {0x25E6, QStringLiteral("{circle}")},
        {0x25AA, QStringLiteral("{square}")},  {0x25A0, QStringLiteral("{square}")},
        {0x2043, QStringLiteral("{hyphen}")},  {0x25C6, QStringLiteral("{diamond}")},
        {0x25AB, QStringLiteral("{box}")},     {0x2713, QStringLiteral("{check}")},
    };
    // Other formats, bullet 23 among them, map a single character through the table and keep
    // characters the table lacks. Empty or longer text falls back to "{disc}".
    const QString text = literalBefore.trimmed();
    if (text.size() == 1)
        return bullets.value(text.at(0).unicode(), text);
    return QStringLiteral("{disc}");
}

} // namespace orvane::platform
