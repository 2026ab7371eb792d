/*
 * Computes the TextFormattingState that formatting controls show, from the attributed text, the
 * font catalogue and the editor defaults. stateAtCaret reads the typing attributes and writes a
 * missing font or foreground colour back into them, so the caller's attributes change.
 * stateOverRanges walks each range's attribute runs and paragraphs with one accumulator per
 * property, leaves a property unset in the state when its values are mixed, and stops early once
 * every property is mixed. The reader keeps references to the text and the catalogue, so both must
 * outlive it.
 */
#include "window/FormattingStateReader.h"

#include "window/FontCatalog.h"
#include "window/ParagraphRanges.h"

#include <cmath>

namespace orvane {

using platform::AttributedString;
using platform::AttributeValue;
using platform::Attributes;
using platform::Color;
using platform::FontDescriptor;
using platform::ParagraphStyle;
using platform::Range;
namespace AttributeName = platform::AttributeName;

namespace {

// The Unicode object replacement character, which stands for an attachment in the text.
constexpr QChar AttachmentCharacter(0xFFFC);

// Once mixed is set, value still holds the first value seen, so callers must check mixed before
// reading value.
template <class T> struct Accumulator {
    std::optional<T> value;
    bool mixed = false;
    // Takes the first value; a different later value makes the accumulator mixed.
    void note(const T &v)
    {
        if (mixed)
            return;
        if (!value)
            value = v;
        else if (!(*value == v))
            mixed = true;
    }
};

// Returns true for an empty range, since the loop never runs. The range must lie inside the text.
bool onlyAttachments(const QString &text, Range range)
{
    for (uint64_t i = range.location; i < range.end(); ++i) {
        if (text[qsizetype(i)] != AttachmentCharacter)
            return false;
    }
    return true;
}

} // namespace

FormattingStateReader::FormattingStateReader(const AttributedString &text, const FontCatalog &catalog,
                                             Defaults defaults)
    : m_text(text), m_catalog(catalog), m_defaults(std::move(defaults))
{
}

QString FormattingStateReader::spacingString(const ParagraphStyle &style)
{
    // A multiple of zero means no multiple is set and is shown as "1.0". For example, 1.5 gives
    // "1.5" and 2.0 gives "2.0".
    const double multiple = style.lineHeightMultiple == 0.0 ? 1.0 : style.lineHeightMultiple;
    return QString::asprintf("%.1f", multiple);
}

QString FormattingStateReader::markerFormatOf(const ParagraphStyle *style)
{
    // The last entry of textLists is taken as the innermost list. With no list the result is a
    // null QString, which stateAtCaret turns into ListMarkerFormatNone.
    if (!style || style->textLists.empty() || !style->textLists.back())
        return QString();
    return style->textLists.back()->markerFormat();
}

Color FormattingStateReader::currentForegroundColor(uint64_t location) const
{
    const QString &string = m_text.string();
    const uint64_t length = m_text.length();
    // A character without a foreground colour counts as Color::white(0.0).
    auto colorAt = [this](uint64_t index) {
        if (const std::optional<Color> color = m_text.attributeAt(AttributeName::ForegroundColor, index).color())
            return *color;
        return Color::white(0.0);
    };
    // Scans right for the first character that is not an attachment. When only attachments remain,
    // it falls back to the editor's default colour.
    auto searchForward = [&](uint64_t from) -> std::optional<Color> {
        for (uint64_t i = from; i < length; ++i) {
            if (string[qsizetype(i)] != AttachmentCharacter)
                return colorAt(i);
        }
        return m_defaults.foregroundColor;
    };
    if (location > 0 && location <= length) {
        if (string[qsizetype(location - 1)] != AttachmentCharacter)
            return length > 0 ? Color::white(0.0) : m_defaults.foregroundColor;
        // The character before the caret is an attachment, so the scan moves left past it. For
        // example, with "ab" followed by an attachment and the caret at 3, index 1 ('b') is
        // checked first and its colour is used. If nothing but attachments lies to the left, the
        // scan goes right from the caret.
        for (uint64_t i = location - 1; i-- > 0;) {
            if (string[qsizetype(i)] != AttachmentCharacter)
                return colorAt(i);
        }
        return *searchForward(location);
    }
    // A caret at the very start, just before an attachment, takes its colour from the text that
    // follows.
    if (location == 0 && length > 0 && string[0] == AttachmentCharacter)
        return *searchForward(0);
    return length > 0 ? Color::white(0.0) : m_defaults.foregroundColor;
}

TextFormattingState FormattingStateReader::stateAtCaret(uint64_t location, Attributes &attributes) const
{
    TextFormattingState state;
    FontDescriptor font;
    // A missing font is filled from the defaults and written back into the typing attributes.
    if (const std::optional<FontDescriptor> given = attributes.value(AttributeName::Font).font()) {
        font = *given;
    } else {
        font = m_defaults.typingFont;
        attributes.insert(AttributeName::Font, font);
    }
    std::optional<ParagraphStyle> style;
    // At or past the end there is no character to read, so the paragraph style comes from the
    // typing attributes.
    if (location >= m_text.length())
        style = attributes.value(AttributeName::ParagraphStyle).paragraphStyle();
    else
        style = m_text.attributeAt(AttributeName::ParagraphStyle, location).paragraphStyle();

    if (const std::optional<Color> color = attributes.value(AttributeName::ForegroundColor).color()) {
        state.color = *color;
    } else {
        // The derived colour is also stored in the typing attributes, so the next call finds it
        // there.
        state.color = currentForegroundColor(location);
        attributes.insert(AttributeName::ForegroundColor, *state.color);
    }
    const std::optional<Color> background = attributes.value(AttributeName::BackgroundColor).color();
    // No background attribute counts as clear.
    state.backgroundColor = background ? *background : Color::clear();
    state.traits = font.traits() & (FontDescriptor::Bold | FontDescriptor::Italic);
    state.underline = attributes.value(AttributeName::Underline).toInt() != 0;
    state.markerFormat = markerFormatOf(style ? &*style : nullptr);
    if (state.markerFormat.isNull())
        state.markerFormat = TextFormattingState::ListMarkerFormatNone;
    state.family = m_catalog.displayedFamily(font.family());
    // The typeface is reported only when the font's own family is shown. For a family that is not
    // installed, its face would name a face of another family, so the typeface stays empty.
    state.typeface = state.family == font.family() ? m_catalog.faceNameOfFont(font) : QString();
    state.size = font.pointSize();
    if (style) {
        state.alignment = uint64_t(style->alignment);
        state.spacing = spacingString(*style);
    } else {
        state.alignment = 0;
        state.spacing = spacingString(m_defaults.paragraphStyle.value_or(ParagraphStyle::defaultStyle()));
    }
    return state;
}

void FormattingStateReader::walkParagraphs(Range range,
                                           const std::function<bool(const ParagraphStyle &style)> &visit) const
{
    // A paragraph that starts at or past the end of the text, or that has no style attribute, gets
    // this fallback. The callback's bool is passed on to ParagraphRanges.
    const ParagraphStyle fallback = m_defaults.paragraphStyle.value_or(ParagraphStyle::defaultStyle());
    ParagraphRanges::forEachParagraphIn(m_text.string(), range, [&](Range paragraph) {
        std::optional<ParagraphStyle> style;
        if (paragraph.location < m_text.length())
            style = m_text.attributeAt(AttributeName::ParagraphStyle, paragraph.location).paragraphStyle();
        return visit(style ? *style : fallback);
    });
}

TextFormattingState FormattingStateReader::stateOverRanges(const QList<Range> &ranges, Attributes &attributes) const
{
    Accumulator<QString> family, typeface;
    Accumulator<double> size;
    Accumulator<bool> bold, italic, underline;
    Accumulator<Color> foreground, background;
    Accumulator<QString> marker;
    std::optional<ParagraphStyle> reference;
    // reference is the first paragraph style seen across all ranges, and alignment and spacing are
    // compared with it. markerTaken records that marker.value has been set at least once.
    bool alignmentMixed = false, spacingMixed = false, markerTaken = false;
    const QString &string = m_text.string();

    for (const Range &range : ranges) {
        // Fonts.
        if (!(family.mixed && size.mixed)) {
            m_text.enumerateAttribute(AttributeName::Font, range, 0,
                                      [&](const AttributeValue &value, Range, bool &stop) {
                const FontDescriptor *font = value.font();
                if (!font)
                    return;
                if (!family.mixed) {
                    family.note(m_catalog.displayedFamily(font->family()));
                    if (!family.mixed) {
                        typeface.note(m_catalog.faceNameOfFont(*font));
                        bold.note(font->isBold());
                        italic.note(font->isItalic());
                    }
                }
                if (!size.mixed) {
                    // A size of 0 counts as unset and is replaced by the next run's size, so a
                    // zero-sized run never makes the size mixed. For example, sizes 0, 12 and 12
                    // give 12.
                    if (!size.value || *size.value == 0.0)
                        size.value = font->pointSize();
                    else if (*size.value != font->pointSize())
                        size.mixed = true;
                }
                stop = family.mixed && size.mixed;
            });
        }
        if (!foreground.mixed) {
            m_text.enumerateAttribute(AttributeName::ForegroundColor, range, 0,
                                      [&](const AttributeValue &value, Range run, bool &stop) {
                const Color *color = value.color();
                // A run without a colour that holds only attachments is skipped, so an image
                // between two red runs does not make the colour mixed. Colourless ordinary text
                // counts as white(0.0).
                if (!color && onlyAttachments(string, run))
                    return;
                foreground.note(color ? *color : Color::white(0.0));
                stop = foreground.mixed;
            });
        }
        if (!background.mixed) {
            m_text.enumerateAttribute(AttributeName::BackgroundColor, range, 0,
                                      [&](const AttributeValue &value, Range, bool &stop) {
                const Color *color = value.color();
                // No background counts as clear, so highlighted text next to plain text makes the
                // background mixed.
                background.note(color ? *color : Color::clear());
                stop = background.mixed;
            });
        }
        if (!(alignmentMixed && spacingMixed)) {
            walkParagraphs(range, [&](const ParagraphStyle &style) {
                if (!reference) {
                    reference = style;
                    return true;
                }
                // Spacing is compared with a tolerance of 1e-6 and alignment exactly. The walk
                // asks to stop once both are mixed.
                if (std::fabs(style.lineHeightMultiple - reference->lineHeightMultiple) > 0.000001)
                    spacingMixed = true;
                if (style.alignment != reference->alignment)
                    alignmentMixed = true;
                return !(alignmentMixed && spacingMixed);
            });
        }
        if (!marker.mixed) {
            walkParagraphs(range, [&](const ParagraphStyle &style) {
                const QString format = markerFormatOf(&style);
                // A null format (no list) is overwritten by the next paragraph's format. So a
                // plain paragraph followed by a list paragraph reports the list's format, while a
                // list paragraph followed by a plain one is mixed.
                if (!markerTaken || marker.value->isNull()) {
                    marker.value = format;
                    markerTaken = true;
                } else if (format != *marker.value) {
                    marker.mixed = true;
                    // A mixed marker is cleared to a null string, which is also what the final
                    // state reports.
                    marker.value = QString();
                    return false;
                }
                return true;
            });
        }
        if (!underline.mixed) {
            m_text.enumerateAttribute(AttributeName::Underline, range, 0,
                                      [&](const AttributeValue &value, Range, bool &stop) {
                underline.note(value.toInt() != 0);
                stop = underline.mixed;
            });
        }
        // The loop ends early only when all eight properties are mixed.
        if (family.mixed && size.mixed && foreground.mixed && background.mixed && alignmentMixed && spacingMixed
            && underline.mixed && marker.mixed)
            break;
    }

    FontDescriptor typingFont;
    if (const std::optional<FontDescriptor> given = attributes.value(AttributeName::Font).font()) {
        typingFont = *given;
    } else {
        typingFont = m_defaults.typingFont;
        attributes.insert(AttributeName::Font, typingFont);
    }
    TextFormattingState state;
    if (!family.mixed)
        state.family = family.value ? *family.value : m_catalog.displayedFamily(typingFont.family());
    if (!family.mixed && !typeface.mixed)
        state.typeface = typeface.value ? *typeface.value : m_catalog.faceNameOfFont(typingFont);
    if (!size.mixed)
        state.size = size.value && *size.value != 0.0 ? *size.value : typingFont.pointSize();
    if (!foreground.mixed)
        state.color = foreground.value;
    if (!background.mixed)
        state.backgroundColor = background.value;
    // A trait bit is set only when every noted value agreed on true. Mixed or absent values leave
    // it clear.
    if (!bold.mixed && bold.value.value_or(false))
        state.traits |= FontDescriptor::Bold;
    if (!italic.mixed && italic.value.value_or(false))
        state.traits |= FontDescriptor::Italic;
    state.underline = !underline.mixed && underline.value.value_or(false);
    const ParagraphStyle style = reference.value_or(ParagraphStyle::defaultStyle());
    // Mixed alignment gets the MixedAlignment value, while mixed spacing leaves the spacing unset.
    state.alignment = alignmentMixed ? TextFormattingState::MixedAlignment : uint64_t(style.alignment);
    if (!spacingMixed)
        state.spacing = spacingString(style);
    state.markerFormat = marker.mixed ? QString() : marker.value.value_or(QString());
    return state;
}

} // namespace orvane
