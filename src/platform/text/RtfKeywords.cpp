/*
 * Maps an RTF control word's name to the RtfKeyword the reader acts on, using a hash that is built
 * on the first call and kept for the rest of the program. The table is filled from three lists.
 * Plain words map to a word alone. Character words map to RtfWord::Char together with the UTF-16
 * unit they stand for. Destinations whose contents are dropped map to SkippedDestination. A name
 * that is not in the table gives null, and the reader ignores that word, or skips its group when
 * "\*" came before it. Lookup compares exact bytes, so case matters.
 */
#include "RtfKeywords.h"

#include <QHash>
#include <utility>

namespace orvane::platform {

// The pointer refers to a value inside the static table, which is never changed after it is built,
// so the pointer stays valid for the program's lifetime.
const RtfKeyword *RtfKeywords::find(const QByteArray &name)
{
    // A function-local static set by a lambda is built exactly once, even with concurrent first
    // calls, as the C++ language guarantees.
    static const QHash<QByteArray, RtfKeyword> table = [] {
        QHash<QByteArray, RtfKeyword> t;
        // Several names share one word so the reader treats them alike. "listtext" and "pntext"
        // both give ListText. Every underline variant except double, thick and none gives plain
        // Underline. "sect" and "page" both give Page, and "nestrow" and "nestcell" act like "row"
        // and "cell".
        const std::pair<const char *, RtfWord> plain[] = {
            {"rtf", RtfWord::Rtf}, {"fonttbl", RtfWord::FontTable}, {"colortbl", RtfWord::ColorTable},
            {"expandedcolortbl", RtfWord::ExpandedColorTable}, {"listtable", RtfWord::ListTable},
            {"listoverridetable", RtfWord::ListOverrideTable}, {"list", RtfWord::List},
            {"listlevel", RtfWord::ListLevel}, {"listoverride", RtfWord::ListOverride},
            {"leveltext", RtfWord::LevelText}, {"levelmarker", RtfWord::LevelMarker}, {"field", RtfWord::Field},
            {"fldinst", RtfWord::FieldInstruction}, {"fldrslt", RtfWord::FieldResult},
            {"listtext", RtfWord::ListText}, {"pntext", RtfWord::ListText}, {"background", RtfWord::Background},
            {"shp", RtfWord::Shape}, {"shpinst", RtfWord::Shape}, {"sn", RtfWord::ShapeName}, {"sv", RtfWord::ShapeValue}, {"upr", RtfWord::Upr},
            {"ud", RtfWord::Ud}, {"NeXTGraphic", RtfWord::NeXTGraphic},
            {"ansi", RtfWord::Ansi}, {"mac", RtfWord::Mac}, {"pc", RtfWord::Pc}, {"pca", RtfWord::Pca},
            {"ansicpg", RtfWord::AnsiCodePage}, {"deff", RtfWord::DefaultFont}, {"deftab", RtfWord::DefaultTab},
            {"paperw", RtfWord::PaperWidth}, {"paperh", RtfWord::PaperHeight}, {"margl", RtfWord::MarginLeft},
            {"margr", RtfWord::MarginRight}, {"margt", RtfWord::MarginTop}, {"margb", RtfWord::MarginBottom},
            {"vieww", RtfWord::ViewWidth}, {"viewh", RtfWord::ViewHeight}, {"uc", RtfWord::UnicodeSkip},
            {"u", RtfWord::Unicode}, {"bin", RtfWord::Binary},
            {"f", RtfWord::Font}, {"fcharset", RtfWord::FontCharset}, {"cpg", RtfWord::FontCodePage},
            {"red", RtfWord::Red}, {"green", RtfWord::Green}, {"blue", RtfWord::Blue},
            {"csgray", RtfWord::ColorSpaceGray}, {"csgenericgray", RtfWord::ColorSpaceGray},
            {"cssrgb", RtfWord::ColorSpaceRgb}, {"csgenericrgb", RtfWord::ColorSpaceRgb},
            {"c", RtfWord::Component}, {"levelnfc", RtfWord::LevelNumberFormat},
            {"levelnfcn", RtfWord::LevelNumberFormat}, {"levelstartat", RtfWord::LevelStartAt},
            {"listid", RtfWord::ListId}, {"ls", RtfWord::ListOverrideIndex}, {"ilvl", RtfWord::ListLevelIndex},
            {"plain", RtfWord::Plain}, {"b", RtfWord::Bold}, {"i", RtfWord::Italic}, {"fs", RtfWord::FontSize},
            {"ul", RtfWord::Underline}, {"ulw", RtfWord::Underline}, {"uld", RtfWord::Underline},
            {"uldash", RtfWord::Underline}, {"ulwave", RtfWord::Underline}, {"uldb", RtfWord::UnderlineDouble},
            {"ulth", RtfWord::UnderlineThick}, {"ulnone", RtfWord::UnderlineNone}, {"strike", RtfWord::Strike},
            {"striked", RtfWord::StrikeDouble}, {"cf", RtfWord::Foreground}, {"cb", RtfWord::BackgroundColor},
            {"chcbpat", RtfWord::BackgroundColor}, {"highlight", RtfWord::Highlight}, {"super", RtfWord::Super},
            {"sub", RtfWord::Sub}, {"nosupersub", RtfWord::NoSuperSub}, {"up", RtfWord::Up}, {"dn", RtfWord::Down},
            {"v", RtfWord::Hidden},
            {"pard", RtfWord::Pard}, {"ql", RtfWord::AlignLeft}, {"qr", RtfWord::AlignRight},
            {"qc", RtfWord::AlignCenter}, {"qj", RtfWord::AlignJustified}, {"qnatural", RtfWord::AlignNatural},
            {"sb", RtfWord::SpaceBefore}, {"sa", RtfWord::SpaceAfter}, {"sl", RtfWord::LineSpacing},
            {"slmult", RtfWord::LineSpacingMultiple}, {"slleading", RtfWord::Leading},
            {"slminimum", RtfWord::LineMinimum}, {"slmaximum", RtfWord::LineMaximum}, {"li", RtfWord::LeftIndent},
            {"ri", RtfWord::RightIndent}, {"fi", RtfWord::FirstIndent}, {"tqr", RtfWord::TabRight},
            {"tqc", RtfWord::TabCenter}, {"tqdec", RtfWord::TabDecimal}, {"tx", RtfWord::TabPosition},
            {"ltrpar", RtfWord::LeftToRight}, {"rtlpar", RtfWord::RightToLeft},
            {"par", RtfWord::Par}, {"sect", RtfWord::Page}, {"page", RtfWord::Page}, {"line", RtfWord::Line},
            {"tab", RtfWord::Tab}, {"row", RtfWord::Row}, {"nestrow", RtfWord::Row}, {"cell", RtfWord::Cell},
            {"nestcell", RtfWord::Cell},
        };
        // QHash::insert replaces an existing key, so a name that also appeared in a later list
        // would take that later list's meaning.
        for (const auto &[name, word] : plain)
            t.insert(name, {word});
        // Each value is a single UTF-16 unit in the Basic Multilingual Plane, so it fits the
        // char16_t field of RtfKeyword.
        const std::pair<const char *, char16_t> characters[] = {
            {"emdash", 0x2014}, {"endash", 0x2013}, {"emspace", 0x2003}, {"enspace", 0x2002},
            {"qmspace", 0x2005}, {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D}, {"zwnj", 0x200C},
            {"zwbo", 0x200B}, {"ltrmark", 0x200E}, {"rtlmark", 0x200F},
        };
        // These entries carry the character that the reader appends through RtfWord::Char. Every
        // other entry keeps the default character 0.
        for (const auto &[name, c] : characters)
            t.insert(name, {RtfWord::Char, c});
        // Destinations whose contents are never text.
        for (const char *name : {"stylesheet", "info", "pict", "object", "header", "headerl", "headerr",
                                 "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "xe", "tc",
                                 "revtbl", "rsidtbl", "generator", "themedata", "colorschememapping",
                                 "latentstyles", "datastore", "listname", "levelnumbers", "nonshppict",
                                 "shppict", "fonttbl_alt", "falt", "panose", "bkmkstart", "bkmkend",
                                 "annotation", "atnid", "atnauthor", "template", "docvar", "pgdsctbl",
                                 "userprops", "xmlnstbl", "mmathPr", "wgrffmtfilter", "ftnsep", "ftnsepc",
                                 "aftnsep", "aftnsepc", "pn"})
            t.insert(name, {RtfWord::SkippedDestination});
        return t;
    }();
    // constFind leaves the shared hash untouched and returns an end iterator for a name that is
    // not present.
    const auto it = table.constFind(name);
    return it == table.constEnd() ? nullptr : &*it;
}

} // namespace orvane::platform
