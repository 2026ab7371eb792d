/*
 * Writes an AttributedString as RTF through a Writer that lives for one call. write() first walks
 * all attributes to collect the font table (the default family always at index 0), the colour
 * table and the lists. It then writes the header, the list tables and the document attributes, and
 * finally the body paragraph by paragraph. Paragraph styles are written only when they change, and
 * character formatting is tracked in m_state so each run emits only the control words that differ.
 * m_needsDelimiter records that the output ends in a control word, so the next plain ASCII
 * character gets the space RTF needs to end that word.
 */
#include "RtfWriter.h"

#include "platform/foundation/TextAttachment.h"
#include "platform/foundation/TextList.h"

#include <QHash>
#include <QUrl>
#include <cmath>
#include <map>

namespace orvane::platform {

namespace {

const QString DefaultFamily = QStringLiteral("Helvetica");

// The value of `name` in `a`, by reference (a null value when absent).
const AttributeValue &attribute(const Attributes &a, const QString &name)
{
    // A static null value lets an absent attribute be returned by reference like a present one.
    static const AttributeValue none;
    const auto it = a.constFind(name);
    return it == a.constEnd() ? none : *it;
}

// Points are clamped to ±100000 before the ×20, keeping the int in range; 12.3 points gives 246
// twips.
int twips(double points) { return int(std::lround(std::clamp(points, -100000.0, 100000.0) * 20.0)); }

// The Windows-1252 byte of a character, or 0 when the page has none (used for
// the fallback that readers without Unicode show).
uint8_t windows1252Byte(char16_t c)
{
    // Characters 0xA0–0xFF have the same codes in Windows-1252. The page's 0x80–0x9F hold other
    // characters, which the table looks up.
    if ((c >= 0xA0 && c <= 0xFF))
        return uint8_t(c);
    static const QHash<char16_t, uint8_t> high = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
        {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
        {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    return high.value(c, 0);
}

// Formatting in RTF terms that the writer compares. Its defaults (font 0, \fs24, nothing else on)
// are the state the output starts in, so only differences from them are written.
struct CharState {
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    int64_t underline = 0;
    int64_t strikethrough = 0;
    int foreground = 0;
    int background = 0;
    int superscript = 0;
    int baselineHalfPoints = 0;
};

class Writer {
public:
    Writer(const AttributedString &text, const RtfWriter::Options &options) : m_text(text), m_options(options) {}
    QByteArray write();

private:
    void collectTables();
    void writeHeader();
    void writeListTables();
    void writeDocumentAttributes();
    void writeParagraphStyle(const ParagraphStyle &style);
    void writeRun(const QString &string, const Attributes &attributes);
    void writeCharState(const CharState &target);
    CharState charState(const Attributes &attributes) const;
    // A control word ends at the next character that is not a letter or digit. The flag asks
    // text() to add a space before an ASCII character that follows.
    void word(const QByteArray &control) { m_out += control; m_needsDelimiter = true; }
    // The number joins the word: ("\\fs", 28) gives "\fs28".
    void word(const char *control, int64_t value) { word(control + QByteArray::number(qlonglong(value))); }
    void text(QStringView string);
    int colorIndex(const AttributeValue &value) const;

    const AttributedString &m_text;
    const RtfWriter::Options &m_options;
    QByteArray m_out;
    bool m_needsDelimiter = false;
    QStringList m_fonts;
    std::vector<Color> m_colors;
    std::vector<std::shared_ptr<TextList>> m_lists; // outermost list of each list table entry
    // Keyed by the outermost list. Its vector holds level 0 (that list itself) up to the deepest
    // level seen, at most 9.
    std::map<const TextList *, std::vector<std::shared_ptr<TextList>>> m_listLevels;
    // Formatting in force in the output so far, compared by writeCharState.
    CharState m_state;
};

// Gives the position in m_colors plus one, because the colour table's first entry is "auto". A
// missing or unknown colour gives 0, which is written as auto.
int Writer::colorIndex(const AttributeValue &value) const
{
    const Color *c = value.color();
    if (!c)
        return 0;
    for (size_t i = 0; i < m_colors.size(); ++i)
        if (m_colors[i] == *c)
            return int(i) + 1;
    return 0;
}

void Writer::collectTables()
{
    // Entry 0 is always the default family, matching \deff0 and CharState's font 0.
    m_fonts.append(DefaultFamily);
    m_text.enumerateAttributes(Range{0, m_text.length()}, 0, [&](const Attributes &a, Range, bool &) {
        if (const FontDescriptor *font = attribute(a, AttributeName::Font).font()) {
            const QString family = font->family().isEmpty() ? DefaultFamily : font->family();
            if (!m_fonts.contains(family))
                m_fonts.append(family);
        }
        for (const QString &name : {AttributeName::ForegroundColor, AttributeName::BackgroundColor}) {
            const Color *c = attribute(a, name).color();
            // colorIndex returns 0 for a colour not yet in the table, so each distinct colour is
            // added once, in first-seen order.
            if (c && colorIndex(attribute(a, name)) == 0)
                m_colors.push_back(*c);
        }
        if (const ParagraphStyle *style = attribute(a, AttributeName::ParagraphStyle).paragraphStyle()) {
            const auto &lists = style->textLists;
            if (!lists.empty() && lists.front()) {
                // A list is known by the pointer of its outermost TextList. The first paragraph
                // that uses it adds it to m_lists, whose order gives the \ls numbers.
                auto &levels = m_listLevels[lists.front().get()];
                if (levels.empty())
                    m_lists.push_back(lists.front());
                // A deeper paragraph later in the text extends the levels already recorded; levels
                // beyond 9 are not kept.
                for (size_t i = levels.size(); i < lists.size() && i < 9; ++i)
                    levels.push_back(lists[i]);
            }
        }
    });
}

void Writer::writeHeader()
{
    m_out += "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        m_out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        m_needsDelimiter = false;
        text(QString(m_fonts[i]).remove(u';')); // ";" ends a font-table entry
        m_out += ";}";
    }
    // The empty first entry is "auto", so m_colors[0] is written as index 1, matching colorIndex.
    m_out += "}\n{\\colortbl;";
    // The expanded table is a \* destination, so readers that do not know it skip it. It repeats
    // each colour with finer components.
    QByteArray expanded = "{\\*\\expandedcolortbl;";
    for (const Color &c : m_colors) {
        // Components are clamped to 0..1: 0.5 gives 128 in \colortbl and 50000 in the expanded
        // table.
        auto byte = [](double v) { return QByteArray::number(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        auto part = [](double v) { return QByteArray::number(std::lround(std::clamp(v, 0.0, 1.0) * 100000)); };
        // A colour in a white space has only a white component. That component is used for all
        // three channels and is written with \csgray.
        const bool gray = c.isWhiteSpace();
        const double r = gray ? c.whiteComponent() : c.red(), g = gray ? r : c.green(), b = gray ? r : c.blue();
        m_out += "\\red" + byte(r) + "\\green" + byte(g) + "\\blue" + byte(b) + ';';
        expanded += gray ? "\\csgray\\c" + part(r) + ';'
                         : "\\cssrgb\\c" + part(r) + "\\c" + part(g) + "\\c" + part(b) + ';';
    }
    m_out += "}\n" + expanded + "}\n";
}

void Writer::writeListTables()
{
    if (m_lists.empty())
        return;
    m_out += "{\\*\\listtable";
    for (size_t i = 0; i < m_lists.size(); ++i) {
        // List i is written with \listid and \listtemplateid i+1. The override table below maps
        // \ls i+1 to it, so \ls numbers follow m_lists.
        m_out += "{\\list\\listtemplateid" + QByteArray::number(qulonglong(i + 1)) + "\\listhybrid";
        const auto &levels = m_listLevels[m_lists[i].get()];
        for (size_t level = 0; level < levels.size(); ++level) {
            const TextList &list = *levels[level];
            const QString format = list.markerFormat();
            // The placeholder in the marker format picks \levelnfc; a format with none of them is
            // written as bullet 23.
            int nfc = 23;
            if (format.contains(u"{decimal}")) nfc = 0;
            else if (format.contains(u"{upper-roman}")) nfc = 1;
            else if (format.contains(u"{lower-roman}")) nfc = 2;
            else if (format.contains(u"{upper-alpha}") || format.contains(u"{upper-latin}")) nfc = 3;
            else if (format.contains(u"{lower-alpha}") || format.contains(u"{lower-latin}")) nfc = 4;
            m_out += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\levelnfcn" + QByteArray::number(nfc)
                + "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat"
                + QByteArray::number(qlonglong(list.startingItemNumber())) + "{\\*\\levelmarker ";
            m_needsDelimiter = false;
            text(format);
            m_out += "}{\\leveltext ";
            // The level text: its length, then the marker with \'0N standing for the number.
            QString levelText;
            // A bullet's level text is the marker for item 1. A numbered level replaces the braced
            // placeholder with the character whose code is the level: "{decimal}." at level 0
            // becomes U+0000 then ".", which text() writes as \'00.
            if (nfc == 23) {
                levelText = list.markerForItemNumber(1);
            } else {
                const qsizetype open = format.indexOf(u'{'), close = format.indexOf(u'}', open);
                levelText = format.left(open) + QChar(char16_t(level)) + format.mid(close + 1);
            }
            // The length character is the count of UTF-16 units as \'hh, held at 255: a two-unit
            // text gives \'02.
            m_out += "\\'" + QByteArray::number(qMin(levelText.size(), qsizetype(255)), 16).rightJustified(2, '0');
            m_needsDelimiter = false;
            text(levelText);
            m_out += ";}{\\levelnumbers;}\\fi-360\\li" + QByteArray::number(qulonglong(720 * (level + 1))) + "}";
        }
        m_out += "{\\listname ;}\\listid" + QByteArray::number(qulonglong(i + 1)) + "}";
    }
    m_out += "}\n{\\*\\listoverridetable";
    for (size_t i = 0; i < m_lists.size(); ++i)
        m_out += "{\\listoverride\\listid" + QByteArray::number(qulonglong(i + 1)) + "\\listoverridecount0\\ls"
            + QByteArray::number(qulonglong(i + 1)) + "}";
    m_out += "}\n";
}

void Writer::writeDocumentAttributes()
{
    const TextDocumentAttributes &d = m_options.documentAttributes;
    if (d.paperSize) {
        word("\\paperw", twips(d.paperSize->width()));
        word("\\paperh", twips(d.paperSize->height()));
    }
    if (d.margins) {
        word("\\margl", twips(d.margins->left()));
        word("\\margr", twips(d.margins->right()));
        word("\\margt", twips(d.margins->top()));
        word("\\margb", twips(d.margins->bottom()));
    }
    if (d.viewSize) {
        word("\\vieww", twips(d.viewSize->width()));
        word("\\viewh", twips(d.viewSize->height()));
    }
    if (d.defaultTabInterval && *d.defaultTabInterval > 0)
        word("\\deftab", twips(*d.defaultTabInterval));
    if (d.backgroundColor) {
        const QColor c = d.backgroundColor->toQColor();
        // The fill colour is one integer with red in the low byte: pure red gives 255, pure blue
        // 16711680.
        const int bgr = c.red() | (c.green() << 8) | (c.blue() << 16);
        m_out += "{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv " + QByteArray::number(bgr)
            + "}}{\\sp{\\sn fFilled}{\\sv 1}}}}}";
    }
    // The newline ends any control word, so no space is needed before the body.
    m_out += '\n';
    m_needsDelimiter = false;
}

void Writer::writeParagraphStyle(const ParagraphStyle &style)
{
    // \pard resets paragraph formatting to its defaults, so only properties that differ from them
    // follow. RTF keeps them across \par until the next \pard.
    word("\\pard");
    // Left tabs have no type word; each stop is its type word, when needed, then \tx with its
    // position.
    if (style.tabStops != ParagraphStyle::defaultTabStops()) {
        for (const TextTab &tab : style.tabStops) {
            if (tab.alignment == TextAlignment::Right)
                word("\\tqr");
            else if (tab.alignment == TextAlignment::Center)
                word("\\tqc");
            word("\\tx", twips(tab.location));
        }
    }
    if (style.headIndent != 0)
        word("\\li", twips(style.headIndent));
    if (style.firstLineHeadIndent != style.headIndent)
        word("\\fi", twips(style.firstLineHeadIndent) - twips(style.headIndent));
    if (style.tailIndent < 0)
        word("\\ri", twips(-style.tailIndent));
    if (style.paragraphSpacingBefore > 0)
        word("\\sb", twips(style.paragraphSpacingBefore));
    if (style.paragraphSpacing > 0)
        word("\\sa", twips(style.paragraphSpacing));
    // 240 per single line: a multiple of 1.5 gives \sl360\slmult1.
    if (style.lineHeightMultiple > 0) {
        word("\\sl", std::lround(style.lineHeightMultiple * 240));
        word("\\slmult1");
    }
    // Equal minimum and maximum make an exact height, written as a negative \sl: 14 points gives
    // \sl-280.
    const bool exact = style.minimumLineHeight > 0 && style.minimumLineHeight == style.maximumLineHeight;
    if (style.minimumLineHeight > 0 && style.lineHeightMultiple <= 0) {
        word("\\sl", exact ? -twips(style.minimumLineHeight) : twips(style.minimumLineHeight));
        word("\\slmult0");
    } else if (style.minimumLineHeight > 0) {
        word("\\slminimum", twips(style.minimumLineHeight));
    }
    // A maximum is left out only when the negative \sl already carries it.
    if (style.maximumLineHeight > 0 && !(exact && style.lineHeightMultiple <= 0))
        word("\\slmaximum", twips(style.maximumLineHeight));
    if (style.lineSpacing > 0)
        word("\\slleading", twips(style.lineSpacing));
    switch (style.alignment) {
    case TextAlignment::Left: word("\\ql"); break;
    case TextAlignment::Right: word("\\qr"); break;
    case TextAlignment::Center: word("\\qc"); break;
    case TextAlignment::Justified: word("\\qj"); break;
    // Natural is the \pard default, so nothing is written for it.
    case TextAlignment::Natural: break;
    }
    if (style.baseWritingDirection == WritingDirection::RightToLeft)
        word("\\rtlpar");
    else if (style.baseWritingDirection == WritingDirection::LeftToRight)
        word("\\ltrpar");
    // The outermost list picks \ls and the nesting depth gives \ilvl: three lists give \ilvl2, and
    // depths past 9 give 8.
    if (!style.textLists.empty() && style.textLists.front()) {
        for (size_t i = 0; i < m_lists.size(); ++i) {
            if (m_lists[i] == style.textLists.front()) {
                word("\\ls", int64_t(i + 1));
                word("\\ilvl", int64_t(std::min<size_t>(style.textLists.size(), 9) - 1));
            }
        }
    }
}

CharState Writer::charState(const Attributes &a) const
{
    CharState s;
    if (const FontDescriptor *font = attribute(a, AttributeName::Font).font()) {
        // collectTables added every family, so indexOf finds it.
        s.font = int(m_fonts.indexOf(font->family().isEmpty() ? DefaultFamily : font->family()));
        // Points double to half-points, held in 1..3276: 12.25 points becomes 25.
        s.halfPoints = std::clamp(int(std::lround(font->pointSize() * 2)), 1, 3276);
        s.bold = font->isBold();
        s.italic = font->isItalic();
    }
    // An absent attribute gives 0 through the null value.
    s.underline = attribute(a, AttributeName::Underline).toInt();
    s.strikethrough = attribute(a, AttributeName::Strikethrough).toInt();
    s.foreground = colorIndex(attribute(a, AttributeName::ForegroundColor));
    s.background = colorIndex(attribute(a, AttributeName::BackgroundColor));
    const int64_t superscript = attribute(a, AttributeName::Superscript).toInt();
    // Any positive level becomes \super and any negative one \sub.
    s.superscript = superscript > 0 ? 1 : superscript < 0 ? -1 : 0;
    s.baselineHalfPoints = std::clamp(int(std::lround(attribute(a, AttributeName::BaselineOffset).toDouble() * 2)), -3276, 3276);
    return s;
}

void Writer::writeCharState(const CharState &t)
{
    CharState &s = m_state;
    if (t.font != s.font)
        word("\\f", t.font);
    if (t.halfPoints != s.halfPoints)
        word("\\fs", t.halfPoints);
    if (t.bold != s.bold)
        word(t.bold ? "\\b" : "\\b0");
    if (t.italic != s.italic)
        word(t.italic ? "\\i" : "\\i0");
    // Only the low byte picks the word. A change in higher bits alone still writes the word for
    // the same low byte.
    if (t.underline != s.underline) {
        const int64_t style = t.underline & 0xFF;
        word(style == 0 ? "\\ulnone" : style == UnderlineStyleDouble ? "\\uldb" : style == UnderlineStyleThick ? "\\ulth" : "\\ul");
    }
    if (t.strikethrough != s.strikethrough) {
        const int64_t style = t.strikethrough & 0xFF;
        // A double style becomes \striked1; any other nonzero style is plain \strike.
        word(style == 0 ? "\\strike0" : style == UnderlineStyleDouble ? "\\striked1" : "\\strike");
    }
    if (t.foreground != s.foreground)
        word("\\cf", t.foreground);
    if (t.background != s.background)
        word("\\cb", t.background);
    if (t.superscript != s.superscript)
        word(t.superscript > 0 ? "\\super" : t.superscript < 0 ? "\\sub" : "\\nosupersub");
    if (t.baselineHalfPoints != s.baselineHalfPoints)
        word(t.baselineHalfPoints < 0 ? "\\dn" : "\\up", std::abs(t.baselineHalfPoints));
    // From here on the output and m_state agree.
    s = t;
}

void Writer::text(QStringView string)
{
    for (qsizetype i = 0; i < string.size(); ++i) {
        const char16_t c = string[i].unicode();
        QByteArray piece;
        // Braces and backslash are RTF syntax and need a backslash before them.
        if (c == u'\\' || c == u'{' || c == u'}') {
            piece = QByteArray("\\") + char(c);
        } else if (c == u'\t') {
            word("\\tab");
            continue;
        } else if (c == 0x2028) {
            word("\\line");
            continue;
        } else if (c == 0x00A0) {
            piece = "\\~";
        } else if (c == 0x00AD) {
            piece = "\\-";
        } else if (c == 0x2011) {
            piece = "\\_";
        } else if (c < 0x20) {
            piece = "\\'" + QByteArray::number(int(c), 16).rightJustified(2, '0');
        } else if (c < 0x80) {
            piece = QByteArray(1, char(c));
            // The space ends the preceding control word and is taken by it, so it does not show in
            // the text.
            if (m_needsDelimiter)
                m_out += ' ';
        } else {
            // \uN takes a signed 16-bit number; one fallback character follows (\uc1).
            const uint8_t fallback = windows1252Byte(c);
            piece = "\\u" + QByteArray::number(int(int16_t(c)))
                + (fallback ? "\\'" + QByteArray::number(fallback, 16) : QByteArray("?"));
        }
        m_out += piece;
        m_needsDelimiter = false;
    }
}

void Writer::writeRun(const QString &string, const Attributes &attributes)
{
    // Formatting is written before any group opens, so it stays in force at the outer level after
    // this run's groups close.
    writeCharState(charState(attributes));
    if (const auto attachment = attribute(attributes, AttributeName::Attachment).attachment()) {
        // An attachment run writes only its attachment characters. Each becomes a NeXTGraphic
        // group named by attachmentFileName, else the text from attachmentText, else nothing.
        for (QChar c : string) {
            if (c != QChar(TextAttachment::Character))
                continue;
            const QString file = m_options.attachmentFileName ? m_options.attachmentFileName(*attachment) : QString();
            if (!file.isEmpty()) {
                m_out += "{{\\NeXTGraphic ";
                m_needsDelimiter = false;
                text(file);
                m_out += " \\width0 \\height0}\\'ac}";
            } else if (m_options.attachmentText) {
                text(m_options.attachmentText(*attachment));
            }
        }
        return;
    }
    QString plain = string;
    // Attachment characters without an attachment attribute are dropped.
    plain.remove(QChar(TextAttachment::Character));
    const AttributeValue link = attribute(attributes, AttributeName::Link);
    // A URL is written fully percent-encoded; any other value is taken as a string.
    const QString target = link.get<QUrl>() ? link.get<QUrl>()->toString(QUrl::FullyEncoded) : link.toString();
    if (target.isEmpty()) {
        text(plain);
        return;
    }
    const CharState before = m_state;
    m_out += "{\\field{\\*\\fldinst{HYPERLINK \"";
    m_needsDelimiter = false;
    // Quotes are removed because the HYPERLINK argument is itself quoted.
    text(QString(target).remove(u'"'));
    m_out += "\"}}{\\fldrslt ";
    m_needsDelimiter = false;
    text(plain);
    m_out += "}}";
    m_state = before;
}

QByteArray Writer::write()
{
    // Tables come first because the header lists them and the body's \f, \cf, \cb and \ls numbers
    // refer into them.
    collectTables();
    writeHeader();
    writeListTables();
    writeDocumentAttributes();
    const QString &s = m_text.string();
    const qsizetype length = s.size();
    std::optional<ParagraphStyle> current;
    qsizetype start = 0;
    // Empty text still goes through the loop once, so its paragraph style is written.
    while (start < length || (start == 0 && length == 0)) {
        qsizetype end = start;
        // A paragraph ends at LF, CR or U+2029. A CR followed by LF counts as one break of two
        // characters.
        while (end < length && s[end] != u'\n' && s[end] != u'\r' && s[end] != QChar(0x2029))
            ++end;
        const qsizetype breakLength = end >= length ? 0 : (s[end] == u'\r' && end + 1 < length && s[end + 1] == u'\n') ? 2 : 1;
        // The style comes from the paragraph's first character; empty text asks for position 0.
        const uint64_t styleAt = uint64_t(start < length ? start : std::max<qsizetype>(0, length - 1));
        const AttributeValue styleValue = m_text.attributeAt(AttributeName::ParagraphStyle, styleAt);
        const ParagraphStyle style = styleValue.paragraphStyle() ? *styleValue.paragraphStyle() : ParagraphStyle::defaultStyle();
        // RTF keeps paragraph formatting across \par, so a style is written only when it differs
        // from the previous paragraph's.
        if (!current || !(style == *current)) {
            writeParagraphStyle(style);
            current = style;
        }
        qsizetype from = start;
        // A list item's marker ("\t•\t") is written as the item's list text.
        if (!style.textLists.empty() && end > start && s[start] == u'\t') {
            const qsizetype secondTab = s.indexOf(u'\t', start + 1);
            if (secondTab > start && secondTab < end && secondTab - start <= 32) {
                writeCharState(charState(m_text.attributesAt(uint64_t(start))));
                m_out += "{\\listtext";
                m_needsDelimiter = true;
                text(QStringView(s).mid(start, secondTab + 1 - start));
                m_out += '}';
                m_needsDelimiter = false;
                from = secondTab + 1;
            }
        }
        if (end > from) {
            // One run per attribute range within the paragraph, each writing its formatting
            // changes and then its text.
            m_text.enumerateAttributes(Range{uint64_t(from), uint64_t(end - from)}, 0,
                                       [&](const Attributes &a, Range r, bool &) {
                                           writeRun(s.mid(qsizetype(r.location), qsizetype(r.length)), a);
                                       });
        }
        // A last paragraph with no break gets no \par.
        if (breakLength > 0) {
            m_out += "\\par\n";
            m_needsDelimiter = false;
        }
        start = end + breakLength;
        // This stops after empty text's single pass and after a last paragraph with no break.
        // After a trailing break, start equals length and the loop test ends the loop.
        if (length == 0 || (breakLength == 0 && end >= length))
            break;
    }
    // Closes the {\rtf1 group opened in writeHeader.
    m_out += "}\n";
    return m_out;
}

} // namespace

QByteArray RtfWriter::write(const AttributedString &text, const Options &options)
{
    // The Writer holds references to text and options and lives only for this call.
    return Writer(text, options).write();
}

} // namespace orvane::platform
