/*
 * Converts RTF bytes into an AttributedString plus page and view settings. RtfReader::read checks
 * the size and the "{\rtf" signature, then Parser::parse scans the bytes once while keeping a
 * stack of Group values: "{" pushes a copy of the current group and "}" pops it. Control words go
 * through controlWord either to destinationWord, which decides where the group's characters go, or
 * to formatWord, which changes the top group's formats, the tables or the document attributes.
 * Bytes of 0x80 and above wait in m_bytes until flushBytes decodes them in the current font's code
 * page. Every character then passes through character(), which routes it to the body text, a
 * table, a collected string or a field instruction. Body text builds up in m_text, with m_runs
 * holding format changes and m_paragraphs holding paragraph ends, and result() cuts these into
 * attributed pieces.
 */
#include "RtfReader.h"

#include "CodePageDecoder.h"
#include "RtfKeywords.h"
#include "RtfTables.h"
#include "TextFormatError.h"
#include "platform/foundation/TextAttachment.h"

#include <QHash>
#include <QUrl>
#include <algorithm>

namespace orvane::platform {

namespace {

// Where the characters of a group go. Skip drops them, and because a nested group starts as a copy
// of its parent, everything inside a skipped group is dropped too.
enum class Dest {
    Text, Skip, FontTable, ColorTable, ExpandedColorTable, ListTable, ListOverrideTable,
    LevelText, LevelMarker, FieldInstruction, Background, ShapeName, ShapeValue, Upr, Attachment,
};

// State that lasts only for one brace group. openGroup copies the parent's Group, so formats and
// the destination are inherited and are undone again at the matching "}".
struct Group {
    Dest dest = Dest::Text;
    RtfCharFormat chr;
    RtfParagraphFormat para;
    int uc = 1;
    // The index in m_fields of the field this group belongs to, or -1 outside any field. Subgroups
    // inherit it, so the body of \fldrslt still knows its field.
    int field = -1;
    Dest uprParent = Dest::Text;
};

// end is the offset in m_text just past the paragraph's '\n'. Each paragraph starts where the
// previous one ended, so the paragraphs cover the text without gaps.
struct Paragraph {
    qsizetype end;
    RtfParagraphFormat format;
};

class Parser {
public:
    // Only references are kept, so the data and options must outlive the parser. read() keeps both
    // alive for the parser's whole life.
    Parser(const QByteArray &data, const RtfReader::Options &options) : m_data(data), m_options(options) {}

    bool parse(Error *error);
    AttributedString result();
    // Filled as document words are read, and copied out by read() after parsing.
    TextDocumentAttributes documentAttributes;

private:
    Group &top() { return m_groups.back(); }
    void openGroup();
    void closeGroup();
    void controlWord(const QByteArray &name, bool hasParameter, int parameter);
    void destinationWord(RtfWord word, bool ignorable);
    void formatWord(const RtfKeyword &info, bool hasParameter, int parameter);
    void byte(uint8_t b);
    void flushBytes();
    void character(char16_t c);
    void textCharacter(char16_t c);
    void endParagraph();
    void emitAttachment(const QString &fileName);
    // Returns the collected text and leaves m_collected empty for the next entry.
    QString takeCollected() { return std::exchange(m_collected, QString()); }
    static QString hyperlinkTarget(const QString &instruction);

    const QByteArray &m_data;
    const RtfReader::Options &m_options;
    qsizetype m_pos = 0;
    // Empty before the first "{" and after the document's closing "}". While it is empty, top()
    // must not be called, which is why parse drops input at those times.
    std::vector<Group> m_groups;
    // Set by "\*". It is used up by the next control word and cleared at group boundaries, so it
    // applies to one word only.
    bool m_ignorableNext = false;
    int m_skipCharacters = 0;
    QByteArray m_bytes;
    int m_bytesCodePage = 0;
    // True after a lead byte of a double-byte code page, so that the next byte, even an ASCII one
    // of 0x20 or above, is kept as the second half of the same character.
    bool m_expectTrailByte = false;

    RtfTables m_tables;
    QString m_collected; // text of the destination being read (font name, level text, …)
    // The font number of the font table entry being read. It stays -1 until a \f appears in the
    // font table.
    int m_currentFont = -1;
    int m_overrideListId = 0;
    // The colour table entry being built. It stays nullopt for an entry with no component words,
    // such as the empty first entry in "{\colortbl;\red255;}".
    std::optional<Color> m_currentColor;
    QString m_expandedSpace;
    std::vector<double> m_components;
    QString m_shapeName;
    // Instruction text of each field opened so far; closeGroup pops the entry of a field when the
    // group that opened it closes.
    std::vector<QString> m_fields;

    QString m_text;
    // Pairs of (start offset in m_text, format) in ascending start order. A run ends where the
    // next one starts, or at the end of the text for the last run.
    std::vector<std::pair<qsizetype, RtfCharFormat>> m_runs;
    std::vector<Paragraph> m_paragraphs;
    RtfParagraphFormat m_lastParagraph;
    std::vector<std::shared_ptr<TextAttachment>> m_attachments;
    // Set after an attachment group closes so that a U+00AC mark directly after it is dropped.
    bool m_swallowAttachmentMark = false;
};

// RTF's syntax is ASCII whatever the C locale says about other bytes.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// Returns -1 for any byte that is not a hexadecimal digit, which is what ends a "\'" escape early.
int hexValue(char c)
{
    if (isAsciiDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int clampParameter(qint64 value) { return int(std::clamp<qint64>(value, -2000000000, 2000000000)); }

// Scans the data once from m_pos. The only failure is nesting that is too deep; other malformed
// input is read as far as it makes sense.
bool Parser::parse(Error *error)
{
    const qsizetype size = m_data.size();
    const char *d = m_data.constData();
    while (m_pos < size) {
        const char c = d[m_pos];
        if (c == '{') {
            ++m_pos;
            // m_groups.size() is the current depth, so checking it before pushing keeps the depth
            // at or below maxGroupDepth.
            if (int(m_groups.size()) >= m_options.maxGroupDepth) {
                setError(error, TextFormatError::make(TextFormatError::TooDeep, QStringLiteral("The RTF groups nest too deeply.")));
                return false;
            }
            // Pending bytes belong to the group that is ending or being left, so they are decoded
            // in its code page and destination before the stack changes.
            flushBytes();
            openGroup();
        } else if (c == '}') {
            ++m_pos;
            flushBytes();
            closeGroup();
            if (m_groups.empty())
                break; // the document's group ended; anything after it is not RTF
        } else if (c == '\\') {
            ++m_pos;
            // A backslash as the very last byte is ignored.
            if (m_pos >= size)
                break;
            const char n = d[m_pos];
            if (isAsciiLetter(n)) {
                const qsizetype start = m_pos;
                while (m_pos < size && isAsciiLetter(d[m_pos]))
                    ++m_pos;
                // Only the first 32 letters form the name, so a longer word never matches the
                // table and is ignored.
                const QByteArray name(d + start, std::min<qsizetype>(m_pos - start, 32));
                bool negative = false, hasParameter = false;
                qint64 value = 0;
                // A minus sign counts only when a digit follows it; otherwise the '-' is left in
                // place and read as text.
                if (m_pos < size && d[m_pos] == '-' && m_pos + 1 < size && isAsciiDigit(d[m_pos + 1])) {
                    negative = true;
                    ++m_pos;
                }
                while (m_pos < size && isAsciiDigit(d[m_pos])) {
                    hasParameter = true;
                    // Digits stop adding once the value reaches 10^10, which prevents qint64
                    // overflow, but they are still consumed. For example, \fs99999999999999 ends
                    // up clamped to 2000000000 and then limited by FontSize.
                    if (value < 10000000000LL)
                        value = value * 10 + (d[m_pos] - '0');
                    ++m_pos;
                }
                // One space after a control word is its delimiter and never text.
                if (m_pos < size && d[m_pos] == ' ')
                    ++m_pos;
                if (m_groups.empty())
                    continue;
                // \bin is handled before the fallback count and before any destination check
                // because its N bytes are raw data. For example, "\bin3 {}}" passes over "{}}"
                // instead of reading those bytes as braces.
                if (name == "bin" && hasParameter) {
                    // Raw binary data: never text.
                    m_pos += std::min<qint64>(std::max<qint64>(value, 0), size - m_pos);
                    continue;
                }
                if (m_skipCharacters > 0 && name != "u") {
                    --m_skipCharacters;
                    continue;
                }
                if (name != "u")
                    flushBytes();
                controlWord(name, hasParameter, clampParameter(negative ? -value : value));
            } else if (n == '\'') {
                ++m_pos;
                int v = 0, digits = 0;
                // At most two hex digits are read, so "\'4" gives the byte 4 and "\'41x" gives
                // 0x41 followed by the text "x".
                while (digits < 2 && m_pos < size && hexValue(d[m_pos]) >= 0) {
                    v = v * 16 + hexValue(d[m_pos]);
                    ++m_pos;
                    ++digits;
                }
                if (m_groups.empty() || digits == 0)
                    continue;
                if (m_skipCharacters > 0) {
                    --m_skipCharacters;
                    continue;
                }
                // The byte is buffered and decoded later together with its neighbours, so that
                // multi-byte characters are decoded whole.
                byte(uint8_t(v));
            } else {
                ++m_pos;
                if (m_groups.empty())
                    continue;
                if (m_skipCharacters > 0) {
                    --m_skipCharacters;
                    continue;
                }
                flushBytes();
                switch (n) {
                case '\\': case '{': case '}': character(char16_t(n)); break;
                case '*': m_ignorableNext = true; break;
                case '~': character(0x00A0); break;
                case '_': character(0x2011); break;
                case '-': character(0x00AD); break;
                // A backslash directly before a line break is treated as \par.
                case '\n': case '\r': controlWord("par", false, 0); break;
                case '\t': character(u'\t'); break;
                // Any other control symbol is dropped.
                default: break;
                }
            }
        } else {
            ++m_pos;
            // A bare CR or LF in RTF only formats the source and is not text.
            if (m_groups.empty() || c == '\r' || c == '\n')
                continue;
            if (m_skipCharacters > 0) {
                --m_skipCharacters;
                continue;
            }
            const uint8_t u = uint8_t(c);
            // Bytes of 0x80 and above are decoded through the code page, and so is a trail byte
            // after a lead byte. ASCII control characters other than tab are dropped.
            if (u >= 0x80 || (m_expectTrailByte && u >= 0x20)) {
                byte(u);
            } else {
                flushBytes();
                if (u == '\t' || u >= 0x20)
                    character(char16_t(u));
            }
        }
    }
    // Decodes any bytes still waiting at the end of the data or after the closing "}".
    flushBytes();
    return true;
}

// A fallback count never carries across a brace. The first group starts from default formats;
// every later group starts as a copy of its parent.
void Parser::openGroup()
{
    m_skipCharacters = 0;
    if (m_groups.empty()) {
        m_groups.push_back(Group());
        return;
    }
    m_groups.push_back(m_groups.back());
    m_ignorableNext = false;
}

void Parser::closeGroup()
{
    m_skipCharacters = 0;
    m_ignorableNext = false;
    if (m_groups.empty())
        return;
    // The group is copied because pop_back destroys it, and its destination and field are still
    // needed below.
    const Group closed = m_groups.back();
    m_groups.pop_back();
    if (m_groups.empty())
        m_lastParagraph = closed.para; // the format of a last paragraph without \par
    // When the document's own group closes there is no parent, so Skip is used, and the switch
    // below still runs for any destination other than Skip.
    const Dest parent = m_groups.empty() ? Dest::Skip : top().dest;
    // A field's index is inherited by its subgroups. Only the group whose parent has a different
    // index pops the field, and it pops the last entry.
    if (closed.field >= 0 && (m_groups.empty() || top().field != closed.field) && !m_fields.empty())
        m_fields.pop_back();
    // A subgroup with the same destination as its parent has not ended that destination, so
    // nothing is finished yet. Font table entries are the exception: each "{\f0 Name}" subgroup
    // shares FontTable with its parent, and its name is stored here even when no ';' ended it.
    if (closed.dest == parent && closed.dest != Dest::FontTable)
        return;
    switch (closed.dest) {
    case Dest::FontTable:
        // A blank name does not overwrite a name already set by a ';'.
        if (!m_collected.trimmed().isEmpty() && m_currentFont >= 0)
            m_tables.fonts[m_currentFont].name = takeCollected().trimmed();
        m_collected.clear();
        break;
    case Dest::LevelText:
    case Dest::LevelMarker:
        // Level text and markers belong to the last level of the last list that was opened.
        if (!m_tables.lists.empty() && !m_tables.lists.back().levels.empty()) {
            RtfListLevel &level = m_tables.lists.back().levels.back();
            (closed.dest == Dest::LevelText ? level.levelText : level.marker) = takeCollected();
        }
        m_collected.clear();
        break;
    case Dest::ShapeName:
        m_shapeName = takeCollected().trimmed();
        break;
    case Dest::ShapeValue:
        // fillColor is a number with blue in the high byte. For example, 255 gives red 1, green 0
        // and blue 0.
        if (m_shapeName == u"fillColor") {
            bool ok = false;
            const qint64 bgr = takeCollected().trimmed().toLongLong(&ok);
            if (ok && bgr >= 0 && bgr <= 0xFFFFFF)
                documentAttributes.backgroundColor = Color::rgb((bgr & 0xFF) / 255.0, ((bgr >> 8) & 0xFF) / 255.0,
                                                                ((bgr >> 16) & 0xFF) / 255.0);
        }
        m_collected.clear();
        break;
    case Dest::Attachment:
        // An attachment is emitted only when its group sits directly in body text; its file name
        // is dropped otherwise.
        if (parent == Dest::Text)
            emitAttachment(takeCollected().trimmed());
        m_collected.clear();
        break;
    default:
        break;
    }
}

void Parser::controlWord(const QByteArray &name, bool hasParameter, int parameter)
{
    // The "\*" flag is used up here, whether or not the word is known.
    const bool ignorable = std::exchange(m_ignorableNext, false);
    const RtfKeyword *keyword = RtfKeywords::find(name);
    if (!keyword) {
        if (ignorable)
            top().dest = Dest::Skip; // an unknown destination the file marks as ignorable
        return;
    }
    const RtfKeyword &info = *keyword;
    if (ignorable && info.word > RtfWord::SkippedDestination) {
        top().dest = Dest::Skip; // "\*" marks a destination; a formatting word there is not ours
        return;
    }
    if (info.word == RtfWord::Unicode) {
        if (top().dest != Dest::Skip && top().dest != Dest::Upr) {
            flushBytes();
            character(char16_t(parameter < 0 ? parameter + 65536 : parameter));
        }
        m_skipCharacters = top().uc;
        return;
    }
    // The enum lists every destination word up to and including SkippedDestination, so one
    // comparison tells destinations from format words.
    if (info.word <= RtfWord::SkippedDestination) {
        destinationWord(info.word, ignorable);
        return;
    }
    formatWord(info, hasParameter, parameter);
}

// Changes only the top group's destination, and the parent's destination returns at "}". Once a
// group is in Skip, no word can bring it out.
void Parser::destinationWord(RtfWord word, bool ignorable)
{
    Group &g = top();
    const Dest current = g.dest;
    if (current == Dest::Skip)
        return;
    switch (word) {
    case RtfWord::Rtf: break;
    case RtfWord::FontTable: g.dest = Dest::FontTable; break;
    case RtfWord::ColorTable: g.dest = Dest::ColorTable; break;
    case RtfWord::ExpandedColorTable: g.dest = Dest::ExpandedColorTable; break;
    case RtfWord::ListTable: g.dest = Dest::ListTable; break;
    case RtfWord::ListOverrideTable: g.dest = Dest::ListOverrideTable; break;
    // A new list is started only inside the list table; elsewhere \list is ignored.
    case RtfWord::List:
        if (current == Dest::ListTable)
            m_tables.lists.push_back({});
        break;
    case RtfWord::ListLevel:
        // Levels beyond MaxListLevels are ignored, and so are their later \levelnfc and
        // \levelstartat words, which apply to the last level.
        if (current == Dest::ListTable && !m_tables.lists.empty()
            && m_tables.lists.back().levels.size() < size_t(RtfTables::MaxListLevels))
            m_tables.lists.back().levels.push_back({});
        break;
    case RtfWord::ListOverride:
        if (current == Dest::ListOverrideTable)
            m_overrideListId = 0;
        break;
    case RtfWord::LevelText:
    case RtfWord::LevelMarker:
        if (current == Dest::ListTable) {
            m_collected.clear();
            g.dest = word == RtfWord::LevelText ? Dest::LevelText : Dest::LevelMarker;
        } else {
            g.dest = Dest::Skip;
        }
        break;
    case RtfWord::Field:
        // At most 64 fields are recorded. Beyond that, the group keeps the field index it
        // inherited.
        if (m_fields.size() < 64) {
            m_fields.push_back({});
            g.field = int(m_fields.size()) - 1;
        }
        break;
    case RtfWord::FieldInstruction:
        // The instruction is collected only for a field met in body text; any other \fldinst group
        // is skipped.
        g.dest = g.field >= 0 && current == Dest::Text ? Dest::FieldInstruction : Dest::Skip;
        break;
    case RtfWord::FieldResult:
        // The link comes from the instruction collected so far, so \fldinst must close before
        // \fldrslt. The link is set on the result group's format and is inherited by its text.
        if (g.field >= 0 && size_t(g.field) < m_fields.size()) {
            const QString target = hyperlinkTarget(m_fields[size_t(g.field)]);
            if (!target.isEmpty())
                g.chr.link = target;
        }
        break;
    case RtfWord::ListText: break; // the marker of a list item is part of the text
    // Only \background near the top (at most three groups deep, as in "{\rtf1{\*\background{\shp")
    // is read; any deeper one is skipped.
    case RtfWord::Background: g.dest = m_groups.size() <= 3 ? Dest::Background : Dest::Skip; break;
    case RtfWord::Shape:
        if (current != Dest::Background)
            g.dest = Dest::Skip;
        break;
    case RtfWord::ShapeName:
    case RtfWord::ShapeValue:
        if (current == Dest::Background) {
            m_collected.clear();
            g.dest = word == RtfWord::ShapeName ? Dest::ShapeName : Dest::ShapeValue;
        }
        break;
    case RtfWord::Upr:
        g.uprParent = current;
        g.dest = Dest::Upr;
        break;
    case RtfWord::Ud:
        if (current == Dest::Upr)
            g.dest = g.uprParent;
        break;
    case RtfWord::NeXTGraphic:
        // The file name is collected here, and the attachment is created when the group closes.
        m_collected.clear();
        g.dest = current == Dest::Text ? Dest::Attachment : Dest::Skip;
        break;
    // Any other destination word, including every SkippedDestination name, drops the group's
    // contents.
    default:
        g.dest = Dest::Skip;
        break;
    }
    Q_UNUSED(ignorable);
}

// Applies one formatting word to the top group's formats, the tables or the document attributes.
// Table words act only inside their table's destination.
void Parser::formatWord(const RtfKeyword &info, bool hasParameter, int parameter)
{
    Group &g = top();
    RtfCharFormat &chr = g.chr;
    RtfParagraphFormat &para = g.para;
    // For example, "\b" and "\b1" turn bold on and "\b0" turns it off.
    const bool on = !hasParameter || parameter != 0;
    const int p = parameter;
    switch (info.word) {
    // document
    case RtfWord::Ansi: m_tables.documentCodePage = 1252; break;
    case RtfWord::Mac: m_tables.documentCodePage = 10000; break;
    case RtfWord::Pc: m_tables.documentCodePage = 437; break;
    case RtfWord::Pca: m_tables.documentCodePage = 850; break;
    case RtfWord::AnsiCodePage:
        // An \ansicpg value is used only when the decoder supports that code page; otherwise the
        // earlier code page stays.
        if (hasParameter && p > 0 && CodePageDecoder::isSupported(p))
            m_tables.documentCodePage = p;
        break;
    case RtfWord::DefaultFont: m_tables.defaultFont = p; break;
    case RtfWord::DefaultTab:
        if (p > 0)
            documentAttributes.defaultTabInterval = p / 20.0;
        break;
    case RtfWord::PaperWidth:
    case RtfWord::PaperHeight: {
        // A missing dimension defaults to 612 by 792 points. For example, \paperw11906 alone gives
        // a size of 595.3 by 792.
        QSizeF size = documentAttributes.paperSize.value_or(QSizeF(612, 792));
        (info.word == RtfWord::PaperWidth ? size.rwidth() : size.rheight()) = std::max(0, p) / 20.0;
        documentAttributes.paperSize = size;
        break;
    }
    case RtfWord::MarginLeft: case RtfWord::MarginRight: case RtfWord::MarginTop: case RtfWord::MarginBottom: {
        // Margins that are not given default to 90 points left and right and 72 points top and
        // bottom.
        QMarginsF m = documentAttributes.margins.value_or(QMarginsF(90, 72, 90, 72));
        const double v = std::max(0, p) / 20.0;
        if (info.word == RtfWord::MarginLeft) m.setLeft(v);
        else if (info.word == RtfWord::MarginRight) m.setRight(v);
        else if (info.word == RtfWord::MarginTop) m.setTop(v);
        else m.setBottom(v);
        documentAttributes.margins = m;
        break;
    }
    case RtfWord::ViewWidth:
    case RtfWord::ViewHeight: {
        QSizeF size = documentAttributes.viewSize.value_or(QSizeF());
        (info.word == RtfWord::ViewWidth ? size.rwidth() : size.rheight()) = std::max(0, p) / 20.0;
        documentAttributes.viewSize = size;
        break;
    }
    case RtfWord::UnicodeSkip: g.uc = std::clamp(p, 0, 16); break;
    // tables
    case RtfWord::Font:
        // Inside the font table, \f starts a new entry and replaces any earlier entry with the
        // same number. Elsewhere it selects a font for the text.
        if (g.dest == Dest::FontTable) {
            m_currentFont = p;
            m_collected.clear();
            m_tables.fonts.insert(p, {});
        } else {
            chr.font = p;
        }
        break;
    case RtfWord::FontCharset:
    case RtfWord::FontCodePage:
        if (g.dest == Dest::FontTable && m_currentFont >= 0) {
            // \fcharset is first mapped to a code page. Either value is kept only when the decoder
            // supports it.
            const int page = info.word == RtfWord::FontCharset ? CodePageDecoder::codePageForCharset(p) : p;
            if (page > 0 && CodePageDecoder::isSupported(page))
                m_tables.fonts[m_currentFont].codePage = page;
        }
        break;
    case RtfWord::Red: case RtfWord::Green: case RtfWord::Blue:
        if (g.dest == Dest::ColorTable) {
            Color c = m_currentColor.value_or(Color::rgb(0, 0, 0));
            const double v = std::clamp(p, 0, 255) / 255.0;
            // Components that are not given stay as they were, starting from 0. For example,
            // \red255\green128 gives (1, 0.502, 0).
            c = Color::rgb(info.word == RtfWord::Red ? v : c.red(), info.word == RtfWord::Green ? v : c.green(),
                           info.word == RtfWord::Blue ? v : c.blue());
            m_currentColor = c;
        }
        break;
    case RtfWord::ColorSpaceGray:
    case RtfWord::ColorSpaceRgb:
        m_expandedSpace = info.word == RtfWord::ColorSpaceGray ? QStringLiteral("gray") : QStringLiteral("rgb");
        m_components.clear();
        break;
    case RtfWord::Component:
        if (g.dest == Dest::ExpandedColorTable && m_components.size() < 4)
            m_components.push_back(std::clamp(p, 0, 100000) / 100000.0);
        break;
    case RtfWord::LevelNumberFormat:
    case RtfWord::LevelStartAt:
        if (g.dest == Dest::ListTable && !m_tables.lists.empty() && !m_tables.lists.back().levels.empty()) {
            RtfListLevel &level = m_tables.lists.back().levels.back();
            (info.word == RtfWord::LevelNumberFormat ? level.numberFormat : level.startAt) = p;
        }
        break;
    case RtfWord::ListId:
        if (g.dest == Dest::ListTable && !m_tables.lists.empty())
            m_tables.lists.back().id = p;
        else if (g.dest == Dest::ListOverrideTable)
            m_overrideListId = p;
        break;
    case RtfWord::ListOverrideIndex:
        // In the override table, \ls maps an override number to the list id read before it;
        // elsewhere it selects the paragraph's list.
        if (g.dest == Dest::ListOverrideTable)
            m_tables.listIdByOverride.insert(p, m_overrideListId);
        else
            para.listOverride = std::max(0, p);
        break;
    case RtfWord::ListLevelIndex: para.listLevel = std::clamp(p, 0, RtfTables::MaxListLevels - 1); break;
    // characters
    case RtfWord::Plain: {
        // \plain resets the character format but keeps the link, so text inside a hyperlink
        // field's result stays linked.
        const QString link = chr.link;
        chr = RtfCharFormat();
        chr.link = link;
        break;
    }
    case RtfWord::Bold: chr.bold = on; break;
    case RtfWord::Italic: chr.italic = on; break;
    case RtfWord::FontSize:
        if (p > 0)
            chr.halfPoints = std::min(p, 3276);
        break;
    case RtfWord::Underline: chr.underline = on ? UnderlineStyleSingle : UnderlineStyleNone; break;
    case RtfWord::UnderlineDouble: chr.underline = on ? UnderlineStyleDouble : UnderlineStyleNone; break;
    case RtfWord::UnderlineThick: chr.underline = on ? UnderlineStyleThick : UnderlineStyleNone; break;
    case RtfWord::UnderlineNone: chr.underline = UnderlineStyleNone; break;
    case RtfWord::Strike: chr.strikethrough = on ? UnderlineStyleSingle : UnderlineStyleNone; break;
    case RtfWord::StrikeDouble: chr.strikethrough = on ? UnderlineStyleDouble : UnderlineStyleNone; break;
    case RtfWord::Foreground: chr.foreground = std::max(0, p); break;
    case RtfWord::BackgroundColor:
    case RtfWord::Highlight: chr.background = std::max(0, p); break;
    case RtfWord::Super: chr.superscript = on ? 1 : 0; break;
    case RtfWord::Sub: chr.superscript = on ? -1 : 0; break;
    case RtfWord::NoSuperSub: chr.superscript = 0; break;
    case RtfWord::Up: chr.baselineHalfPoints = hasParameter ? std::clamp(p, -3276, 3276) : 6; break;
    case RtfWord::Down: chr.baselineHalfPoints = -(hasParameter ? std::clamp(p, -3276, 3276) : 6); break;
    case RtfWord::Hidden: chr.hidden = on; break;
    // paragraphs
    case RtfWord::Pard: para = RtfParagraphFormat(); break;
    case RtfWord::AlignLeft: para.alignment = TextAlignment::Left; break;
    case RtfWord::AlignRight: para.alignment = TextAlignment::Right; break;
    case RtfWord::AlignCenter: para.alignment = TextAlignment::Center; break;
    case RtfWord::AlignJustified: para.alignment = TextAlignment::Justified; break;
    case RtfWord::AlignNatural: para.alignment = TextAlignment::Natural; break;
    case RtfWord::SpaceBefore: para.spaceBefore = std::max(0, p); break;
    case RtfWord::SpaceAfter: para.spaceAfter = std::max(0, p); break;
    case RtfWord::LineSpacing: para.lineSpacing = p; break;
    case RtfWord::LineSpacingMultiple: para.lineSpacingMultiple = on; break;
    case RtfWord::Leading: para.leading = p; break;
    case RtfWord::LineMinimum: para.minimumLineHeight = p; break;
    case RtfWord::LineMaximum: para.maximumLineHeight = p; break;
    case RtfWord::LeftIndent: para.leftIndent = p; break;
    case RtfWord::RightIndent: para.rightIndent = p; break;
    case RtfWord::FirstIndent: para.firstLineIndent = p; break;
    case RtfWord::TabRight: para.nextTabAlignment = TextAlignment::Right; break;
    case RtfWord::TabCenter: para.nextTabAlignment = TextAlignment::Center; break;
    // Decimal tabs are read as right-aligned tabs.
    case RtfWord::TabDecimal: para.nextTabAlignment = TextAlignment::Right; break;
    case RtfWord::TabPosition:
        // A \tqr or \tqc applies only to the next \tx, so the alignment goes back to left after
        // each tab stop.
        if (p >= 0 && para.tabs.size() < 256)
            para.tabs.push_back({para.nextTabAlignment, p / 20.0});
        para.nextTabAlignment = TextAlignment::Left;
        break;
    case RtfWord::LeftToRight: para.direction = WritingDirection::LeftToRight; break;
    case RtfWord::RightToLeft: para.direction = WritingDirection::RightToLeft; break;
    // text
    case RtfWord::Par:
    case RtfWord::Row:
        // \par and \row end a paragraph only in body text; in tables and skipped groups they do
        // nothing.
        if (g.dest == Dest::Text)
            endParagraph();
        break;
    case RtfWord::Page: {
        // \page and \sect end a paragraph only when text followed the last paragraph end, so
        // "\par\page" does not add an empty paragraph.
        const qsizetype start = m_paragraphs.empty() ? 0 : m_paragraphs.back().end;
        if (g.dest == Dest::Text && m_text.size() > start)
            endParagraph();
        break;
    }
    case RtfWord::Line: character(0x2028); break;
    case RtfWord::Tab:
    case RtfWord::Cell: character(u'\t'); break;
    case RtfWord::Char: character(info.character); break;
    default: break;
    }
}

void Parser::byte(uint8_t b)
{
    const Dest dest = top().dest;
    if (dest == Dest::Skip || dest == Dest::Upr)
        return;
    const int page = m_tables.codePageFor(top().chr);
    // A change of code page decodes the bytes buffered so far in the old code page first.
    if (page != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = page;
    if (m_bytes.size() > 4096)
        flushBytes();
    m_bytes.append(char(b));
    // Only a byte that does not complete a pair can start one, so two lead bytes in a row form a
    // single pair.
    if (m_expectTrailByte)
        m_expectTrailByte = false;
    else
        m_expectTrailByte = CodePageDecoder::isLeadByte(page, b);
}

// The buffer is decoded as a whole so that byte pairs decode together, and each resulting unit is
// routed like any other character.
void Parser::flushBytes()
{
    m_expectTrailByte = false;
    if (m_bytes.isEmpty())
        return;
    const QString decoded = CodePageDecoder::decode(m_bytes, m_bytesCodePage);
    m_bytes.clear();
    for (QChar c : decoded)
        character(c.unicode());
}

void Parser::character(char16_t c)
{
    switch (top().dest) {
    case Dest::Text:
        textCharacter(c);
        break;
    case Dest::FontTable:
        // ';' ends a font entry's name. Names are capped at 256 characters.
        if (c == u';') {
            if (m_currentFont >= 0)
                m_tables.fonts[m_currentFont].name = takeCollected().trimmed();
            m_collected.clear();
        } else if (m_collected.size() < 256) {
            m_collected.append(QChar(c));
        }
        break;
    case Dest::ColorTable:
        if (c == u';' && m_tables.colors.size() < 65536)
            m_tables.colors.push_back(std::exchange(m_currentColor, std::nullopt));
        break;
    case Dest::ExpandedColorTable:
        if (c == u';' && m_tables.expandedColors.size() < 65536) {
            std::optional<Color> color;
            // A gray entry uses its first component, and an rgb entry needs three. Otherwise the
            // entry is stored as nullopt so that colour numbers keep their positions.
            if (m_expandedSpace == u"gray" && !m_components.empty())
                color = Color::white(m_components[0]);
            else if (m_expandedSpace == u"rgb" && m_components.size() >= 3)
                color = Color::rgb(m_components[0], m_components[1], m_components[2]);
            m_tables.expandedColors.push_back(color);
            m_expandedSpace.clear();
            m_components.clear();
        }
        break;
    case Dest::LevelText: case Dest::LevelMarker: case Dest::ShapeName: case Dest::ShapeValue:
    case Dest::Attachment:
        if (m_collected.size() < 1024)
            m_collected.append(QChar(c));
        break;
    case Dest::FieldInstruction:
        // An instruction is capped at 4096 characters.
        if (top().field >= 0 && size_t(top().field) < m_fields.size() && m_fields[size_t(top().field)].size() < 4096)
            m_fields[size_t(top().field)].append(QChar(c));
        break;
    default:
        break;
    }
}

void Parser::textCharacter(char16_t c)
{
    const RtfCharFormat &format = top().chr;
    if (format.hidden)
        return;
    if (m_swallowAttachmentMark) {
        m_swallowAttachmentMark = false;
        if (c == 0x00AC) // the mark that follows an attachment's group
            return;
    }
    // The attachment character in input text is dropped so that it never appears without an
    // attachment.
    if (c == TextAttachment::Character)
        return; // an attachment character comes only with its attachment
    // A new run starts only when the format differs from the last run's format, so consecutive
    // characters with equal formats share one run.
    if (m_runs.empty() || !(m_runs.back().second == format))
        m_runs.emplace_back(m_text.size(), format);
    m_text.append(QChar(c));
}

void Parser::endParagraph()
{
    // The '\n' takes the current character format and is counted inside the paragraph it ends.
    textCharacter(u'\n');
    m_paragraphs.push_back({m_text.size(), top().para});
}

void Parser::emitAttachment(const QString &fileName)
{
    // The mark is dropped even when no attachment is produced.
    m_swallowAttachmentMark = true;
    if (!m_options.attachmentForFile || fileName.isEmpty())
        return;
    auto attachment = m_options.attachmentForFile(fileName);
    if (!attachment)
        return;
    RtfCharFormat format = top().chr;
    // The run stores the attachment's index in m_attachments, which result() uses to look it up.
    format.attachment = int(m_attachments.size());
    m_attachments.push_back(std::move(attachment));
    // The attachment always gets a run of its own. The following text starts a new run because its
    // format has no attachment index.
    m_runs.emplace_back(m_text.size(), format);
    m_text.append(QChar(TextAttachment::Character));
}

// Returns the target of a HYPERLINK field instruction, or an empty string. For example, "HYPERLINK
// \"scheme:path\" \o tip" gives "scheme:path".
QString Parser::hyperlinkTarget(const QString &instruction)
{
    QString s = instruction.trimmed();
    if (!s.startsWith(QStringLiteral("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    // Nine is the length of "HYPERLINK".
    s = s.mid(9).trimmed();
    if (s.startsWith(u'\\'))
        return {}; // a switch first (\l: a place inside the document)
    QString target;
    if (s.startsWith(u'"')) {
        const qsizetype end = s.indexOf(u'"', 1);
        // A quote with no closing quote takes the rest of the instruction.
        target = s.mid(1, end < 0 ? -1 : end - 1);
    } else {
        // Without quotes, the target is the first space-separated word.
        target = s.section(u' ', 0, 0);
    }
    const QUrl url(target, QUrl::StrictMode);
    // Only a valid URL with a scheme is accepted, so relative targets and plain words give no
    // link.
    return url.isValid() && !url.scheme().isEmpty() ? target : QString();
}

AttributedString Parser::result()
{
    // Text after the last paragraph end becomes a final paragraph. It takes the format that was
    // active when the document's group closed, or the current one if the group never closed.
    if (m_paragraphs.empty() || m_paragraphs.back().end < m_text.size())
        m_paragraphs.push_back({m_text.size(), m_groups.empty() ? m_lastParagraph : top().para});
    // Unpaired surrogates (from \u escapes) would make the text invalid UTF-16.
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const QChar c = m_text.at(i);
        // A valid surrogate pair is skipped as a whole.
        if (c.isHighSurrogate() && i + 1 < m_text.size() && m_text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            m_text[i] = QChar::ReplacementCharacter;
    }
    AttributedString out;
    // Runs and paragraphs are both in ascending order, so one index over the runs only ever moves
    // forward.
    size_t run = 0;
    qsizetype start = 0;
    const RtfCharFormat *cachedFormat = nullptr;
    Attributes cached;
    for (const Paragraph &paragraph : m_paragraphs) {
        const AttributeValue style(m_tables.paragraphStyle(paragraph.format));
        while (start < paragraph.end && run < m_runs.size()) {
            // Moves to the last run that starts at or before start.
            while (run + 1 < m_runs.size() && m_runs[run + 1].first <= start)
                ++run;
            const qsizetype runEnd = run + 1 < m_runs.size() ? m_runs[run + 1].first : m_text.size();
            // Each piece ends at the end of its run or of its paragraph, whichever comes first.
            // For example, a run [0,10) with a paragraph ending at 6 gives the pieces [0,6) and
            // [6,10).
            const qsizetype end = std::min(runEnd, paragraph.end);
            const RtfCharFormat &format = m_runs[run].second;
            // Character attributes are computed once per run and reused when a run spans several
            // paragraphs.
            if (cachedFormat != &format) {
                cached = m_tables.characterAttributes(format);
                cachedFormat = &format;
            }
            Attributes attributes = cached;
            attributes.insert(AttributeName::ParagraphStyle, style);
            if (format.attachment >= 0)
                attributes.insert(AttributeName::Attachment, m_attachments[size_t(format.attachment)]);
            out.append(AttributedString(m_text.mid(start, end - start), attributes));
            start = end;
        }
    }
    return out;
}

} // namespace

// Skips a UTF-8 byte-order mark and ASCII whitespace, then requires exactly "{\rtf", with case
// mattering.
bool RtfReader::looksLikeRtf(const QByteArray &data)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && isAsciiSpace(data.at(i)))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

std::optional<AttributedString> RtfReader::read(const QByteArray &data, TextDocumentAttributes *documentAttributes,
                                                Error *error)
{
    return read(data, Options(), documentAttributes, error);
}

std::optional<AttributedString> RtfReader::read(const QByteArray &data, const Options &options,
                                                TextDocumentAttributes *documentAttributes, Error *error)
{
    // The size is checked before any parsing, so oversized input is never scanned.
    if (data.size() > options.maxInputSize) {
        setError(error, TextFormatError::make(TextFormatError::TooLarge, QStringLiteral("The RTF data are too large.")));
        return std::nullopt;
    }
    if (!looksLikeRtf(data)) {
        setError(error, TextFormatError::make(TextFormatError::NotInFormat, QStringLiteral("The data are not RTF.")));
        return std::nullopt;
    }
    Parser parser(data, options);
    if (!parser.parse(error))
        return std::nullopt;
    parser.documentAttributes.documentType = TextDocumentType::RTF;
    AttributedString text = parser.result();
    // The output attributes are written only when reading succeeds.
    if (documentAttributes)
        *documentAttributes = parser.documentAttributes;
    return text;
}

} // namespace orvane::platform
