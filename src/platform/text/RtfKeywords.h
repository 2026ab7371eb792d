#pragma once
// The control words an RTF reader acts on. Internal to the RTF reader.
#include <QByteArray>

namespace orvane::platform {

// Destinations come first: every word up to SkippedDestination opens one.
enum class RtfWord {
    Unknown,
    // destinations
    Rtf, FontTable, ColorTable, ExpandedColorTable, ListTable, ListOverrideTable, List, ListLevel,
    ListOverride, LevelText, LevelMarker, Field, FieldInstruction, FieldResult, ListText, Background,
    Shape, ShapeName, ShapeValue, Upr, Ud, NeXTGraphic, SkippedDestination,
    // document
    Ansi, Mac, Pc, Pca, AnsiCodePage, DefaultFont, DefaultTab, PaperWidth, PaperHeight, MarginLeft,
    MarginRight, MarginTop, MarginBottom, ViewWidth, ViewHeight, UnicodeSkip, Unicode, Binary,
    // font and colour tables, lists
    Font, FontCharset, FontCodePage, Red, Green, Blue, ColorSpaceGray, ColorSpaceRgb, Component,
    LevelNumberFormat, LevelStartAt, ListId, ListOverrideIndex, ListLevelIndex,
    // characters
    Plain, Bold, Italic, FontSize, Underline, UnderlineDouble, UnderlineThick, UnderlineNone,
    Strike, StrikeDouble, Foreground, BackgroundColor, Highlight, Super, Sub, NoSuperSub, Up, Down,
    Hidden,
    // paragraphs
    Pard, AlignLeft, AlignRight, AlignCenter, AlignJustified, AlignNatural, SpaceBefore, SpaceAfter,
    LineSpacing, LineSpacingMultiple, Leading, LineMinimum, LineMaximum, LeftIndent, RightIndent,
    FirstIndent, TabRight, TabCenter, TabDecimal, TabPosition, LeftToRight, RightToLeft,
    // text
    Par, Line, Tab, Page, Row, Cell, Char,
};

struct RtfKeyword {
    RtfWord word;
    /// For RtfWord::Char, the character the word stands for.
    char16_t character = 0;
};

class RtfKeywords {
public:
    /// The keyword of a control word's name, or null for a word the reader ignores.
    static const RtfKeyword *find(const QByteArray &name);
};

} // namespace orvane::platform
