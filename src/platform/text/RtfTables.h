#pragma once
// What an RTF reader collects beside the text: the font, colour and list tables,
// and the character and paragraph formats in force, with their conversion into
// text attributes. Internal to the RTF reader.
#include "platform/foundation/AttributeValue.h"
#include "platform/foundation/ParagraphStyle.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace orvane::platform {

/// Character formatting of RTF text, in RTF units (half-points, table indexes).
struct RtfCharFormat {
    int font = -1; // -1: the document's default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    int64_t underline = 0;
    int64_t strikethrough = 0;
    int foreground = 0; // colour-table index; 0 is "auto"
    int background = 0;
    int superscript = 0; // 1 super, -1 sub
    int baselineHalfPoints = 0;
    bool hidden = false;
    QString link;
    int attachment = -1; // index of an attachment for the one character it stands for
    friend bool operator==(const RtfCharFormat &, const RtfCharFormat &) = default;
};

/// Paragraph formatting, in twips.
struct RtfParagraphFormat {
    TextAlignment alignment = TextAlignment::Natural;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0; // \sl
    bool lineSpacingMultiple = false; // \slmult1
    int leading = 0; // \slleading
    int minimumLineHeight = 0; // \slminimum
    int maximumLineHeight = 0; // \slmaximum
    int leftIndent = 0;
    int rightIndent = 0;
    int firstLineIndent = 0;
    QList<TextTab> tabs; // shared on copy: every group copies the format
    TextAlignment nextTabAlignment = TextAlignment::Left;
    WritingDirection direction = WritingDirection::Natural;
    int listOverride = 0; // \ls, 0 for none
    int listLevel = 0;
};

struct RtfFont {
    QString name;
    int codePage = 0; // 0: the document's
};

struct RtfListLevel {
    int numberFormat = 23; // \levelnfc: 0 decimal, 1/2 upper/lower roman, 3/4 upper/lower alpha, 23 bullet
    int startAt = 1;
    QString levelText; // \leveltext with its length character
    QString marker; // \levelmarker, the marker format itself when given
};

struct RtfListDefinition {
    int id = 0;
    std::vector<RtfListLevel> levels;
};

class RtfTables {
public:
    static constexpr int MaxListLevels = 9;

    QHash<int, RtfFont> fonts;
    int defaultFont = 0;
    int documentCodePage = 1252;
    /// Colour-table entries; none for "auto".
    std::vector<std::optional<Color>> colors;
    /// The expanded colour table, when the file has one: precise components and spaces.
    std::vector<std::optional<Color>> expandedColors;
    std::vector<RtfListDefinition> lists;
    QHash<int, int> listIdByOverride;

    /// The code page in which bytes of `format` are written.
    int codePageFor(const RtfCharFormat &format) const;
    /// The attributes of text with `format`, without paragraph style or attachment.
    Attributes characterAttributes(const RtfCharFormat &format) const;
    /// The paragraph style of `format`; its text lists are shared per list and level.
    ParagraphStyle paragraphStyle(const RtfParagraphFormat &format);
    /// A colour of the table (1-based index as RTF counts after "auto"), or none.
    std::optional<Color> color(int index) const;

    /// The marker format for a list level ("{decimal}.", "{disc}", …).
    static QString markerFormat(const RtfListLevel &level);
    /// Family and traits of an RTF font name; PostScript-style names such as
    /// "Helvetica-Bold" give the family and the trait.
    static void splitFontName(const QString &name, QString *family, uint32_t *traits);

private:
    std::shared_ptr<TextList> textList(int override, int level);
    QHash<QPair<int, int>, std::shared_ptr<TextList>> m_textLists;
};

} // namespace orvane::platform
