/*
 * Turns HTML into attributed text. read picks the text encoding from the bytes. fromHtml parses
 * the text into a QTextDocument that refuses every resource. fromTextDocument then walks its
 * blocks and fragments, turning Qt character formats into Attributes and block formats into a
 * ParagraphStyle. Blocks of one Qt list share one TextList, and nesting is tracked by indent
 * level. The marker of each list item is written as text at the start of its paragraph.
 */
#include "HtmlImport.h"

#include "PlainTextCodec.h"
#include "TextFormatError.h"
#include "platform/foundation/TextList.h"

#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <QVariant>
#include <map>

namespace orvane::platform {

namespace {

// A document that loads no resource: no files, no network.
class OfflineDocument : public QTextDocument {
protected:
    // Every resource request gets an empty value, so images and style sheets stay unloaded.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// Qt list styles not named here get a disc marker.
QString markerFormat(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListCircle: return QStringLiteral("{circle}");
    case QTextListFormat::ListSquare: return QStringLiteral("{square}");
    case QTextListFormat::ListDecimal: return QStringLiteral("{decimal}.");
    case QTextListFormat::ListLowerAlpha: return QStringLiteral("{lower-alpha}.");
    case QTextListFormat::ListUpperAlpha: return QStringLiteral("{upper-alpha}.");
    case QTextListFormat::ListLowerRoman: return QStringLiteral("{lower-roman}.");
    case QTextListFormat::ListUpperRoman: return QStringLiteral("{upper-roman}.");
    default: return QStringLiteral("{disc}");
    }
}

Attributes characterAttributes(const QTextCharFormat &format)
{
    Attributes a;
    const QFont qfont = format.font();
    const QStringList families = format.fontFamilies().toStringList();
    // An explicit family list wins over the family QFont reports.
    const QString family = families.isEmpty() ? qfont.family() : families.first();
    double size = qfont.pointSizeF();
    // Sizes given in pixels become points at 0.75 (16px gives 12pt); with neither size set, 12pt
    // is used.
    if (size <= 0 && qfont.pixelSize() > 0)
        size = qfont.pixelSize() * 0.75;
    FontDescriptor font(family, size > 0 ? size : 12.0);
    // DemiBold and any heavier weight count as bold.
    font.setBold(format.fontWeight() >= QFont::DemiBold);
    font.setItalic(format.fontItalic());
    a.insert(AttributeName::Font, font);
    if (format.foreground().style() != Qt::NoBrush)
        a.insert(AttributeName::ForegroundColor, Color::fromQColor(format.foreground().color()));
    if (format.background().style() != Qt::NoBrush)
        a.insert(AttributeName::BackgroundColor, Color::fromQColor(format.background().color()));
    if (format.fontUnderline())
        a.insert(AttributeName::Underline, int64_t(UnderlineStyleSingle));
    if (format.fontStrikeOut())
        a.insert(AttributeName::Strikethrough, int64_t(UnderlineStyleSingle));
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        a.insert(AttributeName::Superscript, int64_t(1));
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        a.insert(AttributeName::Superscript, int64_t(-1));
    // Only absolute URLs become links: an href such as "page.html" has no scheme and is dropped.
    if (format.isAnchor() && !format.anchorHref().isEmpty()) {
        const QUrl url(format.anchorHref());
        if (url.isValid() && !url.scheme().isEmpty())
            a.insert(AttributeName::Link, url);
    }
    return a;
}

ParagraphStyle paragraphStyle(const QTextBlockFormat &format, double indentWidth)
{
    ParagraphStyle style;
    // Alignment is set only when the block states one; the tests run right, centre, justify, left.
    if (format.hasProperty(QTextFormat::BlockAlignment)) {
        const Qt::Alignment h = format.alignment() & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignRight)
            style.alignment = TextAlignment::Right;
        else if (h & Qt::AlignHCenter)
            style.alignment = TextAlignment::Center;
        else if (h & Qt::AlignJustify)
            style.alignment = TextAlignment::Justified;
        else if (h & Qt::AlignLeft)
            style.alignment = TextAlignment::Left;
    }
    style.paragraphSpacingBefore = std::max(0.0, format.topMargin());
    style.paragraphSpacing = std::max(0.0, format.bottomMargin());
    // Qt's indent level is in steps of the document's indent width, e.g. margin 10 plus 2 steps of
    // 40 gives 90; negative sums clamp to 0.
    style.headIndent = std::max(0.0, format.leftMargin() + format.indent() * indentWidth);
    // A negative text indent makes a hanging first line, but never before the left edge.
    style.firstLineHeadIndent = std::max(0.0, style.headIndent + format.textIndent());
    // A right margin is stored as a negative tail indent.
    style.tailIndent = format.rightMargin() > 0 ? -format.rightMargin() : 0.0;
    // Proportional heights are percentages: 150 becomes a multiple of 1.5.
    if (format.lineHeightType() == QTextBlockFormat::ProportionalHeight && format.lineHeight() > 0)
        style.lineHeightMultiple = format.lineHeight() / 100.0;
    if (format.layoutDirection() == Qt::RightToLeft)
        style.baseWritingDirection = WritingDirection::RightToLeft;
    return style;
}

} // namespace

bool HtmlImport::looksLikeHtml(const QByteArray &data)
{
    // Seen through any byte-order mark and in UTF-16 or UTF-32 as well.
    return textLooksLikeHtml(PlainTextCodec::decodeHead(data, 4096));
}

bool HtmlImport::textLooksLikeHtml(const QString &text)
{
    // Only the first 1024 characters are examined, without case or surrounding white space.
    QString head = text.left(1024).trimmed().toLower();
    if (head.startsWith(u'\uFEFF'))
        head = head.mid(1).trimmed();
    // An unclosed declaration or comment empties the head, so the text does not count as HTML.
    if (head.startsWith(u"<?xml")) {
        const qsizetype end = head.indexOf(u"?>");
        head = end < 0 ? QString() : head.mid(end + 2).trimmed();
    }
    while (head.startsWith(u"<!--")) {
        const qsizetype end = head.indexOf(u"-->");
        head = end < 0 ? QString() : head.mid(end + 3).trimmed();
    }
    // The test is a prefix match on each of these openings.
    for (const char16_t *start : {u"<!doctype html", u"<html", u"<head", u"<body", u"<meta", u"<title", u"<p>", u"<div",
                                  u"<h1"})
        if (head.startsWith(QStringView(start)))
            return true;
    return false;
}

std::optional<AttributedString> HtmlImport::read(const QByteArray &data, TextDocumentAttributes *documentAttributes,
                                                 Error *error)
{
    // Size is checked before any decoding.
    if (data.size() > MaxInputSize) {
        setError(error, TextFormatError::make(TextFormatError::TooLarge, QStringLiteral("The HTML data are too large.")));
        return std::nullopt;
    }
    // A byte-order mark or UTF-16 without one decides the encoding; otherwise the
    // page's own <meta> charset, else UTF-8.
    using Encoding = PlainTextCodec::Encoding;
    qsizetype mark = 0;
    const Encoding encoding = PlainTextCodec::detectEncoding(data, &mark);
    QString html;
    // A mark, or a detected UTF-16 or UTF-32 encoding, takes precedence over what the page
    // declares.
    if (mark > 0 || (encoding != Encoding::Utf8 && encoding != Encoding::Windows1252)) {
        html = PlainTextCodec::decode(data);
    } else {
        // Qt derives this decoder from the page's <meta> charset; one it cannot make falls back to
        // UTF-8.
        QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringConverter::Utf8);
        html = decoder.decode(data);
    }
    // The caller's attributes are replaced whole, with only the document type set.
    if (documentAttributes) {
        *documentAttributes = TextDocumentAttributes();
        documentAttributes->documentType = TextDocumentType::HTML;
    }
    return fromHtml(html);
}

AttributedString HtmlImport::fromHtml(const QString &html)
{
    OfflineDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Times"), 12));
    document.setHtml(html);
    return fromTextDocument(document);
}

AttributedString HtmlImport::fromTextDocument(const QTextDocument &document)
{
    AttributedString out;
    // Keyed by Qt list, so every item of one list shares one TextList and one numbering.
    std::map<const QTextList *, std::shared_ptr<TextList>> lists;
    std::map<int, std::shared_ptr<TextList>> listAtIndent; // the latest list of each nesting level
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        ParagraphStyle style = paragraphStyle(block.blockFormat(), document.indentWidth());
        QString marker;
        if (QTextList *qlist = block.textList()) {
            const QTextListFormat format = qlist->format();
            auto &list = lists[qlist];
            if (!list)
                list = std::make_shared<TextList>(markerFormat(format.style()));
            // Nesting is limited to levels 1 to 9.
            const int indent = std::clamp(format.indent(), 1, 9);
            listAtIndent[indent] = list;
            // Entering a level drops every deeper one. A list at level 1 followed by one at level
            // 2 gives textLists [outer, inner]; returning to level 1 leaves [outer].
            listAtIndent.erase(listAtIndent.upper_bound(indent), listAtIndent.end());
            for (const auto &[level, enclosing] : listAtIndent)
                style.textLists.push_back(enclosing);
            // A list item is indented at least as far as its level, and its first line starts at
            // the same place, so the marker sits in the indent.
            style.headIndent = std::max(style.headIndent, indent * document.indentWidth());
            style.firstLineHeadIndent = style.headIndent;
            // Qt numbers items from 0, while markers count from 1.
            marker = u'\t' + list->markerForItemNumber(qlist->itemNumber(block) + 1) + u'\t';
        } else {
            // A paragraph outside any list ends all nesting, so a later list starts at the top
            // again.
            listAtIndent.clear();
        }
        const AttributeValue styleValue(style);
        Attributes blockAttributes = characterAttributes(block.charFormat());
        blockAttributes.insert(AttributeName::ParagraphStyle, styleValue);
        // A marker is pending only in a list item; it is written before the first fragment, in
        // that fragment's attributes.
        bool markerWritten = marker.isEmpty();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            // The object characters that stand for images are removed, which can leave a fragment
            // empty.
            text.remove(QChar::ObjectReplacementCharacter); // images
            text.replace(QChar::LineSeparator, QChar(0x2028));
            Attributes attributes = characterAttributes(fragment.charFormat());
            attributes.insert(AttributeName::ParagraphStyle, styleValue);
            if (!markerWritten) {
                out.append(AttributedString(marker, attributes));
                markerWritten = true;
            }
            if (!text.isEmpty())
                out.append(AttributedString(text, attributes));
            // The last fragment's attributes carry over to the paragraph break.
            blockAttributes = attributes;
        }
        // An item with no fragments still gets its marker, in the block's character format.
        if (!markerWritten)
            out.append(AttributedString(marker, blockAttributes));
        // The paragraph's break belongs to the paragraph, with its style.
        if (block.next().isValid())
            out.append(AttributedString(QStringLiteral("\n"), blockAttributes));
    }
    return out;
}

} // namespace orvane::platform
