/*
 * Draws the start of an attributed string as a scaled page image. `render` sets up a white image
 * with a grey frame, scales the painter from points to pixels, clips to the margins, and splits
 * the text into paragraphs at line and paragraph separators. `drawParagraph` lays out each
 * paragraph with per-run formats from `charFormat` and the alignment from `alignmentAt`, wraps it
 * to the page width and returns the height used, which moves `top` down. Layout stops once the
 * bottom margin is reached, so long texts cost only what fits.
 */
#include "thumbnailer/ThumbnailRenderer.h"

#include "platform/foundation/ParagraphStyle.h"

#include <QPainter>
#include <QTextLayout>

namespace orvane::plugins {

using platform::AttributedString;
using platform::Attributes;
using platform::Range;
namespace AttributeName = platform::AttributeName;

namespace {

// A point is a pixel before scaling: 72 dots per inch.
constexpr int DotsPerMeterAt72Dpi = 2835;

// Used for runs without a font attribute and as the layout's base font: 12 points on the 72-dpi
// page.
QFont defaultFont()
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(12);
    return font;
}

// LF, CR, U+2029 (paragraph separator) or U+2028 (line separator) each end a paragraph; `render`
// merges CR LF pairs into one break.
bool isParagraphBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2029) || c == QChar(0x2028);
}

// Fonts fall back to the default font. Colours are set only when the attribute actually holds a
// colour, and underline and strikethrough are switched on for any non-zero value, whatever the
// style.
QTextCharFormat charFormat(const Attributes &attributes)
{
    QTextCharFormat format;
    const platform::AttributeValue font = attributes.value(AttributeName::Font);
    format.setFont(font.font() ? font.font()->toQFont() : defaultFont());
    const platform::AttributeValue foreground = attributes.value(AttributeName::ForegroundColor);
    if (const platform::Color *color = foreground.color())
        format.setForeground(color->toQColor());
    const platform::AttributeValue background = attributes.value(AttributeName::BackgroundColor);
    if (const platform::Color *color = background.color())
        format.setBackground(color->toQColor());
    if (attributes.value(AttributeName::Underline).toInt() != 0)
        format.setFontUnderline(true);
    if (attributes.value(AttributeName::Strikethrough).toInt() != 0)
        format.setFontStrikeOut(true);
    return format;
}

// A location at or past the end, such as a trailing empty paragraph, has no paragraph style. Like
// a missing style or the natural alignment, it becomes Qt::AlignLeading.
Qt::Alignment alignmentAt(const AttributedString &text, uint64_t location)
{
    const platform::AttributeValue value =
        location < text.length() ? text.attributeAt(AttributeName::ParagraphStyle, location) : platform::AttributeValue();
    const platform::ParagraphStyle *style = value.paragraphStyle();
    switch (style ? style->alignment : platform::TextAlignment::Natural) {
    case platform::TextAlignment::Right:
        return Qt::AlignRight;
    case platform::TextAlignment::Center:
        return Qt::AlignHCenter;
    case platform::TextAlignment::Justified:
        return Qt::AlignJustify;
    case platform::TextAlignment::Left:
        return Qt::AlignLeft;
    case platform::TextAlignment::Natural:
        break;
    }
    return Qt::AlignLeading;
}

/// Lays out and draws the paragraph `range` of `text` at `top`; returns its height.
qreal drawParagraph(QPainter &painter, QPaintDevice *device, const AttributedString &text, Range range, qreal top,
                    qreal bottom)
{
    const qreal width = ThumbnailRenderer::PageSize.width() - 2 * ThumbnailRenderer::Margin;
    // An empty paragraph draws nothing but takes one line spacing, measured in the font of the
    // character at its start. The start is clamped to the last character because a final empty
    // paragraph starts at the text's length; an empty text uses the default font.
    if (range.length == 0) // an empty paragraph is one line of its font
        return QFontMetricsF(charFormat(text.length() ? text.attributesAt(std::min(range.location, text.length() - 1))
                                                      : Attributes())
                                 .font(),
                             device)
            .lineSpacing();
    // Run locations from enumerateAttributes are absolute in `text`, so each one is shifted by the
    // paragraph start. For example, a run at 105 in a paragraph starting at 100 begins at layout
    // index 5.
    QTextLayout layout(text.string().mid(qsizetype(range.location), qsizetype(range.length)), defaultFont(), device);
    QList<QTextLayout::FormatRange> formats;
    text.enumerateAttributes(range, 0, [&](const Attributes &attributes, Range run, bool &) {
        formats.append({int(run.location - range.location), int(run.length), charFormat(attributes)});
    });
    layout.setFormats(formats);
    QTextOption option(alignmentAt(text, range.location));
    // An overlong word is broken mid-word rather than running past the clipped right margin.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    // Lines are positioned relative to the layout, which is drawn at (Margin, top). The line that
    // reaches `bottom` is still kept, and the clip rectangle cuts off its lower part.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (top + height >= bottom)
            break; // the rest is below the page
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(ThumbnailRenderer::Margin, top));
    return height;
}

} // namespace

QImage ThumbnailRenderer::render(const AttributedString &fullText, int size)
{
    if (size <= 0)
        return QImage();
    // The page height maps to `size` pixels. For example, size 272 gives scale 0.5 and a 210×272
    // image; size 1 gives a width of round(0.77) = 1, and qMax keeps the width at one pixel or
    // more.
    const qreal scale = qreal(size) / PageSize.height();
    QImage image(qMax(1, qRound(PageSize.width() * scale)), size, QImage::Format_RGB32);
    image.setDotsPerMeterX(DotsPerMeterAt72Dpi);
    image.setDotsPerMeterY(DotsPerMeterAt72Dpi);
    image.fill(Qt::white);

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(QColor(0xB0, 0xB0, 0xB0));
    // The frame is drawn before scaling, so it stays one pixel wide; the adjustment keeps the
    // right and bottom edges inside the image.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black); // the colour of text that names none
    painter.scale(scale, scale);
    const qreal bottom = PageSize.height() - Margin;
    // The clip stops lines that overrun the bottom or the right edge from drawing into the
    // margins.
    painter.setClipRect(QRectF(Margin, Margin, PageSize.width() - 2 * Margin, bottom - Margin));

    // Truncating with attributedSubstring keeps the attributes of the characters that remain.
    const AttributedString text = fullText.length() > uint64_t(MaximumCharacters)
                                      ? fullText.attributedSubstring(Range{0, uint64_t(MaximumCharacters)})
                                      : fullText;
    const QString &string = text.string();
    qreal top = Margin;
    qsizetype start = 0;
    // `start <= size` lets a text that ends in a break, or an empty text, still get its final
    // empty paragraph. For example, "a\n" draws "a" at 0..1, then an empty paragraph at 2, and
    // stops because end equals size.
    while (start <= string.size() && top < bottom) {
        qsizetype end = start;
        while (end < string.size() && !isParagraphBreak(string.at(end)))
            ++end;
        top += drawParagraph(painter, &image, text, Range{uint64_t(start), uint64_t(end - start)}, top, bottom);
        if (end == string.size())
            break;
        // "\r\n" is one break.
        start = end + (string.at(end) == u'\r' && end + 1 < string.size() && string.at(end + 1) == u'\n' ? 2 : 1);
    }
    return image;
}

} // namespace orvane::plugins
