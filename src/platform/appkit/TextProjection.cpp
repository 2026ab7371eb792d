/*
 * Mirrors an attributed string into a QTextDocument that a text view displays, keeping one
 * document character for each string index. reset builds a new document and returns the old one,
 * rebuild refills the current one, and applyEdit replays one storage edit by removing the replaced
 * characters and inserting the new runs. Attributes become character formats through a small
 * cache, and paragraph styles become block formats, with lengths scaled for the zoom. Every update
 * runs inside an edit block and an UpdateScope that keeps m_updating raised.
 */
#include "TextProjection.h"

#include "AttachmentObjectHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>

namespace orvane::platform {

namespace {

// Characters the text document would take as frame markers; shown as U+FFFD so that
// they stay one ordinary character each.
bool isFrameMarker(QChar c) { return c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1; }

// Raises the counter for the scope's lifetime, so it stays raised on every return path, including
// the early returns into rebuild.
struct UpdateScope {
    explicit UpdateScope(int &counter) : counter(counter) { ++counter; }
    ~UpdateScope() { --counter; }
    int &counter;
};

} // namespace

TextProjection::TextProjection(QObject *documentParent)
    : m_documentParent(documentParent), m_handler(std::make_unique<AttachmentObjectHandler>())
{
    // Pixels per point come from the screen's logical dots per inch; with no screen, or a value
    // that is not positive, the 96 dpi default gives 96/72.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_pixelsPerPoint = screen->logicalDotsPerInchY() / 72.0;
    if (!(m_pixelsPerPoint > 0))
        m_pixelsPerPoint = 96.0 / 72.0;
    m_handler->setScale(m_pixelsPerPoint * m_zoom);
    m_document = newDocument();
    m_document->documentLayout()->registerHandler(AttachmentObjectHandler::ObjectType, m_handler.get());
}

TextProjection::~TextProjection() = default;

QTextDocument *TextProjection::newDocument()
{
    auto *document = new QTextDocument(m_documentParent);
    document->setUndoRedoEnabled(false);
    // applyDefaults works on m_document, so the new document is swapped in for the call and the
    // previous one is restored; the caller decides when the new one becomes current.
    QTextDocument *previous = m_document;
    m_document = document;
    applyDefaults();
    m_document = previous;
    return document;
}

void TextProjection::setZoom(double zoom)
{
    // Zero, negative values and NaN are rejected.
    if (!(zoom > 0))
        return;
    m_zoom = zoom;
    // Cached formats hold font sizes computed for the old zoom.
    m_formatCache.clear();
    m_handler->setScale(m_pixelsPerPoint * m_zoom);
    applyDefaults();
}

void TextProjection::applyDefaults()
{
    QFont font = QGuiApplication::font();
    // The default is 12 points at the zoom, for example 18 points at zoom 1.5.
    font.setPointSizeF(12.0 * m_zoom);
    m_document->setDefaultFont(font);
    m_handler->setDefaultFont(font);
    QTextOption option = m_document->defaultTextOption();
    option.setTabStopDistance(scaled(28.0));
    m_document->setDefaultTextOption(option);
}

QTextCharFormat TextProjection::charFormat(const Attributes &attributes) const
{
    // This is a linear search over at most 16 entries, comparing whole attribute sets.
    for (const auto &[cached, format] : m_formatCache) {
        if (cached == attributes)
            return format;
    }
    QTextCharFormat format;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const QString &name = it.key();
        const AttributeValue &value = it.value();
        if (name == AttributeName::Font) {
            if (const FontDescriptor *font = value.font()) {
                QFont qfont = font->toQFont();
                // A font without a size gets 12 points, and either way the size is multiplied by
                // the zoom; for example, 10 points at zoom 2 gives 20.
                qfont.setPointSizeF((font->pointSize() > 0 ? font->pointSize() : 12.0) * m_zoom);
                format.setFont(qfont);
            }
        } else if (name == AttributeName::ForegroundColor) {
            if (const Color *color = value.color())
                format.setForeground(color->toQColor());
        } else if (name == AttributeName::BackgroundColor) {
            if (const Color *color = value.color())
                format.setBackground(color->toQColor());
        } else if (name == AttributeName::Underline) {
            if (value.toInt() != 0)
                format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        } else if (name == AttributeName::UnderlineColor) {
            if (const Color *color = value.color())
                format.setUnderlineColor(color->toQColor());
        } else if (name == AttributeName::Strikethrough) {
            if (value.toInt() != 0)
                format.setFontStrikeOut(true);
        } else if (name == AttributeName::Superscript) {
            const int64_t level = value.toInt();
            // A positive level raises the text and a negative one lowers it; the magnitude is not
            // used.
            if (level != 0)
                format.setVerticalAlignment(level > 0 ? QTextCharFormat::AlignSuperScript
                                                      : QTextCharFormat::AlignSubScript);
        } else if (name == AttributeName::Kern) {
            if (value.isNumber()) {
                format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
                format.setFontLetterSpacing(scaled(value.toDouble()));
            }
        } else if (name == AttributeName::Link) {
            // A link may be a URL or a string, and an empty one sets no anchor.
            const QString href = value.get<QUrl>() ? value.get<QUrl>()->toString() : value.toString();
            if (!href.isEmpty()) {
                format.setAnchor(true);
                format.setAnchorHref(href);
            }
        } else if (name == AttributeName::Attachment) {
            if (const auto attachment = value.attachment()) {
                AttachmentObjectHandler::setAttachment(format, attachment);
                const TextAttachmentCell *cell = attachment->attachmentCell();
                // A cell whose baseline offset has a negative y is aligned to the middle of the
                // line instead of the baseline.
                if (cell && cell->cellBaselineOffset().y() < 0)
                    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            }
        }
    }
    constexpr size_t CacheSize = 16;
    // When the cache is full the oldest entry goes, so it holds the 16 most recently built
    // formats; a hit does not move its entry.
    if (m_formatCache.size() == CacheSize)
        m_formatCache.erase(m_formatCache.begin());
    m_formatCache.emplace_back(attributes, format);
    return format;
}

QTextBlockFormat TextProjection::blockFormat(const ParagraphStyle *style) const
{
    QTextBlockFormat format;
    if (!style)
        return format;
    switch (style->alignment) {
    // Absolute left and right keep their side in right-to-left paragraphs, while Natural keeps the
    // default, which follows the layout direction.
    case TextAlignment::Left: format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
    case TextAlignment::Right: format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
    case TextAlignment::Center: format.setAlignment(Qt::AlignHCenter); break;
    case TextAlignment::Justified: format.setAlignment(Qt::AlignJustify); break;
    case TextAlignment::Natural: break;
    }
    // Only the first positive one of the three line-height settings applies; for example, a
    // multiple of 1.5 gives a proportional height of 150 percent.
    if (style->lineHeightMultiple > 0)
        format.setLineHeight(style->lineHeightMultiple * 100.0, QTextBlockFormat::ProportionalHeight);
    else if (style->lineSpacing > 0)
        format.setLineHeight(scaled(style->lineSpacing), QTextBlockFormat::LineDistanceHeight);
    else if (style->minimumLineHeight > 0)
        format.setLineHeight(scaled(style->minimumLineHeight), QTextBlockFormat::MinimumHeight);
    if (style->paragraphSpacing > 0)
        format.setBottomMargin(scaled(style->paragraphSpacing));
    if (style->paragraphSpacingBefore > 0)
        format.setTopMargin(scaled(style->paragraphSpacingBefore));
    if (style->headIndent > 0)
        format.setLeftMargin(scaled(style->headIndent));
    // The first line's indent is relative to the head indent; for example, head indent 20 and
    // first-line indent 0 give a hanging indent of -20 before scaling.
    if (style->firstLineHeadIndent != style->headIndent)
        format.setTextIndent(scaled(style->firstLineHeadIndent - style->headIndent));
    // Only a negative tail indent becomes a right margin of its size, and zero or positive ones
    // set none.
    if (style->tailIndent < 0)
        format.setRightMargin(scaled(-style->tailIndent));
    // Default tab stops leave the document's default tab distance in effect.
    if (style->tabStops != ParagraphStyle::defaultTabStops()) {
        QList<QTextOption::Tab> tabs;
        for (const TextTab &tab : style->tabStops) {
            QTextOption::TabType type = QTextOption::LeftTab;
            if (tab.alignment == TextAlignment::Right)
                type = QTextOption::RightTab;
            else if (tab.alignment == TextAlignment::Center)
                type = QTextOption::CenterTab;
            tabs.append(QTextOption::Tab(scaled(tab.location), type));
        }
        format.setTabPositions(tabs);
    }
    if (style->baseWritingDirection == WritingDirection::LeftToRight)
        format.setLayoutDirection(Qt::LeftToRight);
    else if (style->baseWritingDirection == WritingDirection::RightToLeft)
        format.setLayoutDirection(Qt::RightToLeft);
    return format;
}

std::unique_ptr<QTextDocument> TextProjection::reset(const AttributedString &text, double width)
{
    // The returned document belongs to the caller, and later updates go only to the new one.
    std::unique_ptr<QTextDocument> previous(m_document);
    m_document = newDocument();
    rebuild(text);
    // The layout comes after the text, so filling the document costs no layout
    // bookkeeping; and with a width, a new layout lays out only what is shown first
    // (without one it lays out the whole text in one go).
    m_document->setTextWidth(width > 0 ? width : 600);
    // Each document has its own layout, so the attachment handler is registered again on the new
    // one.
    m_document->documentLayout()->registerHandler(AttachmentObjectHandler::ObjectType, m_handler.get());
    return previous;
}

void TextProjection::rebuild(const AttributedString &text)
{
    UpdateScope scope(m_updating);
    m_formatCache.clear();
    applyDefaults();
    QTextCursor cursor(m_document);
    // Cleared inside the edit block, so the layout sees one whole new text.
    cursor.beginEditBlock();
    m_document->clear();
    insertRuns(cursor, text, Range{0, text.length()});
    updateBlockFormats(text, 0, text.length(), true);
    cursor.endEditBlock();
}

void TextProjection::applyEdit(const AttributedString &text, const TextStorage::Edit &edit)
{
    UpdateScope scope(m_updating);
    const Range range = edit.range;
    // An edit reaching past the new text cannot be replayed, so the whole text is rebuilt.
    if (range.end() > text.length())
        return rebuild(text);
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    if (edit.mask & TextStorage::EditedCharacters) {
        // The edit's range covers the new text, and the replaced length is the new length minus
        // the change. For example, 3 characters replaced by 5 give range length 5, change +2 and
        // oldLength 3.
        const int64_t oldLength = int64_t(range.length) - edit.changeInLength;
        const int64_t documentLength = m_document->characterCount() - 1;
        // The edit block is closed before rebuild, which opens one of its own.
        if (oldLength < 0 || int64_t(range.location) + oldLength > documentLength) {
            cursor.endEditBlock();
            return rebuild(text);
        }
        cursor.setPosition(int(range.location));
        if (oldLength > 0) {
            cursor.setPosition(int(range.location + oldLength), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        insertRuns(cursor, text, range);
    } else if (edit.mask & TextStorage::EditedAttributes) {
        formatRuns(text, range);
    }
    // Paragraph styles are read again for each block the edited range touches, since an edit can
    // merge or split paragraphs.
    updateBlockFormats(text, range.location, range.end());
    cursor.endEditBlock();
}

void TextProjection::insertRuns(QTextCursor &cursor, const AttributedString &text, Range range)
{
    if (range.length == 0)
        return;
    cursor.setPosition(int(range.location));
    const QChar *data = text.string().constData();
    text.enumerateAttributes(range, AttributedString::LongestEffectiveRangeNotRequired,
                             [&](const Attributes &attributes, Range run, bool &) {
        const QTextCharFormat format = charFormat(attributes);
        const bool attachment = format.objectType() == AttachmentObjectHandler::ObjectType;
        // Each run is inserted in pieces; start marks the first character not yet inserted, and
        // flush inserts up to a given index.
        const qsizetype end = qsizetype(run.end());
        qsizetype start = qsizetype(run.location);
        bool marker = false;
        auto flush = [&](qsizetype upTo) {
            if (upTo <= start)
                return;
            if (!marker) {
                // the document copies the characters; no need to copy them first
                cursor.insertText(QString::fromRawData(data + start, upTo - start), format);
                return;
            }
            // A piece holding a frame marker is copied, so the marker can be replaced without
            // touching the storage's string.
            QString piece(data + start, upTo - start);
            for (QChar &c : piece) {
                if (isFrameMarker(c))
                    c = QChar::ReplacementCharacter;
            }
            cursor.insertText(piece, format);
            marker = false;
        };
        for (qsizetype i = start; i < end; ++i) {
            // The document turns '\n' and U+2029 into block separators itself; a
            // carriage return is done here, as the document would fold "\r\n" into one.
            const char16_t c = data[i].unicode();
            // Characters below 0xFDD0, other than a carriage return, stay in the current piece.
            if (c != u'\r' && c < 0xFDD0)
                continue;
            if (c == u'\r') {
                flush(i);
                // The carriage return becomes a block break with the run's character format, so it
                // still takes one index.
                cursor.insertBlock(QTextBlockFormat(), format);
                start = i + 1;
            } else if (attachment && c == TextAttachment::Character && i + 1 < end) {
                // one object per character, even if a run holds several
                flush(i + 1);
                // For example, a run of three attachment characters goes in as three one-character
                // pieces, the last one with the final flush.
                start = i + 1;
            } else if (isFrameMarker(QChar(c))) {
                marker = true;
            }
        }
        flush(end);
    });
}

void TextProjection::formatRuns(const AttributedString &text, Range range)
{
    if (range.length == 0)
        return;
    QTextCursor cursor(m_document);
    text.enumerateAttributes(range, AttributedString::LongestEffectiveRangeNotRequired,
                             [&](const Attributes &attributes, Range run, bool &) {
        cursor.setPosition(int(run.location));
        cursor.setPosition(int(run.end()), QTextCursor::KeepAnchor);
        cursor.setCharFormat(charFormat(attributes));
    });
}

void TextProjection::updateBlockFormats(const AttributedString &text, uint64_t from, uint64_t to, bool fresh)
{
    const uint64_t length = text.length();
    // from and to are clamped to the text, so a range at the end still finds the last block.
    QTextBlock block = m_document->findBlock(int(std::min(from, length)));
    const QTextBlock last = m_document->findBlock(int(std::min(to, length)));
    while (block.isValid()) {
        uint64_t first = uint64_t(block.position());
        // For example, for "ab\n" of length 3 the last block starts at 3, so its style is read at
        // 2.
        if (first >= length && length > 0)
            first = length - 1; // the empty last paragraph looks like the line break before it
        AttributeValue style;
        if (length > 0)
            style = text.attributeAt(AttributeName::ParagraphStyle, first);
        const ParagraphStyle *paragraphStyle = style.paragraphStyle();
        const QTextBlockFormat format = blockFormat(paragraphStyle);
        // In a fresh document every block still has the default format, so blocks without a style
        // are skipped; otherwise a block is written only when its format differs.
        if ((!fresh || paragraphStyle) && block.blockFormat() != format)
            QTextCursor(block).setBlockFormat(format);
        // The loop stops at the block holding `to`, so only the affected paragraphs are visited.
        if (block == last)
            break;
        block = block.next();
    }
}

} // namespace orvane::platform
