/*
 * Applies the formatting bar's character and paragraph changes to the editor's text storage or, at
 * a caret, to its typing attributes. The constructor makes the bar, becomes its delegate and hands
 * it to the view; the destructor undoes both while the view still exists. Character changes all
 * pass through applyCharacterChange, and font changes go further through applyFontConversion and
 * convertFonts. Paragraph changes pass through applyParagraphChange, where each paragraph starts
 * from its current style via baseStyleOfParagraph. List marker formats are handed to
 * WindowListCommands. After an accepted change the view reports its typing attributes again.
 */
#include "window/WindowFormattingController.h"

#include "platform/appkit/SharedPanels.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/TextStorage.h"
#include "window/DocumentEditingTextView.h"
#include "window/FontCatalog.h"
#include "window/FormattingUndoGroup.h"
#include "window/ParagraphRanges.h"
#include "window/TextEditingViewController.h"
#include "window/WindowListCommands.h"

#include <QInputDialog>
#include <QLineEdit>

namespace orvane {

using platform::AttributeValue;
using platform::Attributes;
using platform::Color;
using platform::FontDescriptor;
using platform::ParagraphStyle;
using platform::Range;
namespace AttributeName = platform::AttributeName;

namespace {

// Keys given to FormattingUndoGroup as the undo step's action name, one for each kind of change.
const QString FontActionKey = QStringLiteral("FormatFontActionName");
const QString ColorActionKey = QStringLiteral("FormatColorActionName");
const QString UnderlineActionKey = QStringLiteral("FormatUnderlineActionName");
const QString ParagraphActionKey = QStringLiteral("FormatParagraphActionName");

} // namespace

WindowFormattingController::WindowFormattingController(DocumentEditingTextView &view, QObject *parent)
    : QObject(parent), m_view(view), m_viewGuard(&view), m_lists(std::make_unique<WindowListCommands>(view))
{
    // The bar is made without a parent; the destructor deletes it only if it is still unparented
    // by then.
    m_bar = new TextEditingViewController();
    m_bar->setDelegate(this);
    m_view.setTextEditingViewController(m_bar);
    // Each time the bar asks for the font panel, the view becomes the panel's client again, and
    // the fonts chosen there come back through changeFont.
    connect(m_bar, &TextEditingViewController::fontPanelRequested, this, [this] {
        platform::SharedPanels::setFontPanelClient(&m_view, [this](const QFont &font) { changeFont(font); });
    });
}

void WindowFormattingController::changeFont(const QFont &font)
{
    // Without a delegate the change goes ahead; only a delegate that answers false stops it.
    if (DocumentEditingTextViewDelegete *delegate = m_view.documentEditingViewDelegete();
        delegate && !delegate->documentEditingTextViewShouldChangeFont(m_view))
        return;
    const FontDescriptor chosen = FontDescriptor::fromQFont(font);
    // The conversion ignores the old font, so every run that has a font, or the typing font,
    // becomes exactly the chosen one.
    applyFontConversion([chosen](const FontDescriptor &) { return std::optional(chosen); });
}

WindowFormattingController::~WindowFormattingController()
{
    // m_viewGuard tells whether the view still exists; the view is detached only while it still
    // holds this bar, so a bar set on it later is left alone.
    if (m_viewGuard && m_view.textEditingViewController() == m_bar)
        m_view.setTextEditingViewController(nullptr);
    if (m_bar) {
        // Clearing the delegate keeps a bar that outlives this controller from calling into it.
        m_bar->setDelegate(nullptr);
        // A bar whose parent is the window's layout belongs to that parent and is not deleted
        // here.
        if (!m_bar->parent())
            delete m_bar;
    }
}

// ---- Character changes

bool WindowFormattingController::applyCharacterChange(const QString &actionNameKey, const RangeChange &rangeChange,
                                                      const TypingChange &typingChange)
{
    platform::TextStorage *storage = m_view.textStorage();
    const QList<Range> ranges = m_view.selectedRanges();
    // With no storage, no selection, or an empty first range (a caret), only a copy of the typing
    // attributes changes and is set back. This path always counts as accepted.
    if (!storage || ranges.isEmpty() || ranges.first().length == 0) {
        Attributes attributes = m_view.typingAttributes();
        typingChange(attributes);
        m_view.setTypingAttributes(attributes);
        return true;
    }
    // One undo group spans every selected range, so undo reverts the whole change at once.
    FormattingUndoGroup group(m_view, actionNameKey);
    // Every range is asked before any is edited, so a refusal leaves the text untouched and the
    // change reports false.
    for (const Range &range : ranges) {
        if (!m_view.shouldChangeTextInRange(range, QString()))
            return false;
    }
    storage->beginEditing();
    bool changed = false;
    for (const Range &range : ranges)
        changed = rangeChange(range) || changed;
    storage->endEditing();
    // The undo step is noted only when some range really changed, but didChangeText is sent in
    // every case.
    if (changed)
        group.noteChange();
    m_view.didChangeText();
    return true;
}

// Runs without a font attribute, and runs whose conversion gives nothing, keep their font.
// Example: "ab" in a 12-point font and "cd" in a 14-point one, converted to 18 points, give two
// entries in `changes`. True when at least one run changed.
bool WindowFormattingController::convertFonts(
    Range range, const std::function<std::optional<FontDescriptor>(const FontDescriptor &)> &convert)
{
    // Only reached from the selection path of applyCharacterChange, where the storage has already
    // been found to exist.
    platform::TextStorage &storage = *m_view.textStorage();
    std::vector<std::pair<Range, FontDescriptor>> changes;
    // Changes are gathered first and written after enumerateAttribute returns, so the storage is
    // not changed while it is being enumerated.
    storage.attributedString().enumerateAttribute(AttributeName::Font, range, 0,
                                                  [&](const AttributeValue &value, Range run, bool &) {
        if (const FontDescriptor *font = value.font()) {
            if (const std::optional<FontDescriptor> converted = convert(*font))
                changes.emplace_back(run, *converted);
        }
    });
    for (const auto &[run, font] : changes)
        storage.addAttribute(AttributeName::Font, font, run);
    return !changes.empty();
}

void WindowFormattingController::applyFontConversion(
    const std::function<std::optional<FontDescriptor>(const FontDescriptor &)> &convert)
{
    // The typing attributes are reported only when the editor did not refuse the change.
    if (applyCharacterChange(FontActionKey, [&](Range range) { return convertFonts(range, convert); },
                             [&](Attributes &attributes) {
                                 const std::optional<FontDescriptor> font = attributes.value(AttributeName::Font).font();
                                 // Typing attributes without a font start from the view's default
                                 // typing font, so the conversion always has a font to work on.
                                 const FontDescriptor typing = font ? *font : m_view.defaultTypingFont();
                                 if (const std::optional<FontDescriptor> converted = convert(typing))
                                     attributes.insert(AttributeName::Font, *converted);
                             }))
        m_view.reportTypingAttributes();
}

void WindowFormattingController::textEditingViewControllerDidChangeFontFamily(TextEditingViewController &,
                                                                               const QString &family)
{
    // Whatever the catalog gives is used; an empty result leaves that run as it was (see
    // convertFonts).
    applyFontConversion([family](const FontDescriptor &font) {
        return FontCatalog::shared().convertFontToFamily(font, family);
    });
}

void WindowFormattingController::textEditingViewControllerDidChangeFontSize(TextEditingViewController &, double size)
{
    // A size of zero changes nothing: the editor only gets focus back and the bar is refreshed.
    if (size == 0.0) {
        m_view.setFocus();
        m_view.reportTypingAttributes();
        return;
    }
    const bool allowed = applyCharacterChange(
        FontActionKey,
        [&](Range range) {
            return convertFonts(range, [size](const FontDescriptor &font) {
                // A size conversion always gives a font, so every font run of the selection is
                // changed.
                return std::optional(FontCatalog::shared().convertFontToSize(font, size));
            });
        },
        [&](Attributes &attributes) {
            const std::optional<FontDescriptor> font = attributes.value(AttributeName::Font).font();
            attributes.insert(AttributeName::Font,
                              FontCatalog::shared().convertFontToSize(font ? *font : m_view.defaultTypingFont(), size));
        });
    if (allowed) {
        // Focus goes back to the editor only after an accepted change.
        m_view.setFocus();
        m_view.reportTypingAttributes();
    }
}

void WindowFormattingController::textEditingViewControllerDidChangeFontTypeface(TextEditingViewController &,
                                                                                 const QString &postScriptName)
{
    applyFontConversion([postScriptName](const FontDescriptor &font) {
        return FontCatalog::shared().convertFontToFace(font, postScriptName);
    });
}

void WindowFormattingController::textEditingViewControllerDidChangeFontTraits(TextEditingViewController &,
                                                                               uint64_t traits)
{
    applyFontConversion([traits](const FontDescriptor &font) {
        return FontCatalog::shared().convertFontToHaveTrait(font, traits);
    });
}

void WindowFormattingController::textEditingViewControllerDidChangeFontColor(TextEditingViewController &,
                                                                              const std::optional<Color> &color)
{
    platform::TextStorage *storage = m_view.textStorage();
    const bool allowed = applyCharacterChange(
        ColorActionKey,
        [&](Range range) {
            // Without a colour nothing changes: the range reports false, so no undo step is noted,
            // though the typing attributes are still reported.
            if (!color)
                return false;
            // The shared black is the default text colour: the text falls back to it.
            if (color->isSharedBlack())
                storage->removeAttribute(AttributeName::ForegroundColor, range);
            else
                storage->addAttribute(AttributeName::ForegroundColor, *color, range);
            return true;
        },
        [&](Attributes &attributes) {
            if (!color)
                return;
            if (color->isSharedBlack())
                attributes.remove(AttributeName::ForegroundColor);
            else
                attributes.insert(AttributeName::ForegroundColor, *color);
        });
    if (allowed)
        m_view.reportTypingAttributes();
}

void WindowFormattingController::textEditingViewControllerDidChangeFontBackgroundColor(TextEditingViewController &,
                                                                                        const std::optional<Color> &color)
{
    platform::TextStorage *storage = m_view.textStorage();
    // Either no colour or a fully transparent one (alpha 0) removes the background colour rather
    // than storing an invisible one.
    const bool clear = !color || color->alpha() == 0.0;
    const bool allowed = applyCharacterChange(
        ColorActionKey,
        [&](Range range) {
            if (clear)
                storage->removeAttribute(AttributeName::BackgroundColor, range);
            else
                storage->addAttribute(AttributeName::BackgroundColor, *color, range);
            return true;
        },
        [&](Attributes &attributes) {
            if (clear)
                attributes.remove(AttributeName::BackgroundColor);
            else
                attributes.insert(AttributeName::BackgroundColor, *color);
        });
    if (allowed)
        m_view.reportTypingAttributes();
}

void WindowFormattingController::textEditingViewControllerDidChangeUnderlineStyle(TextEditingViewController &,
                                                                                   bool underline)
{
    platform::TextStorage *storage = m_view.textStorage();
    const bool allowed = applyCharacterChange(
        UnderlineActionKey,
        [&](Range range) {
            // Underlining sets the single style; turning it off removes the attribute, whatever
            // style it held before.
            if (underline)
                storage->addAttribute(AttributeName::Underline, int64_t(platform::UnderlineStyleSingle), range);
            else
                storage->removeAttribute(AttributeName::Underline, range);
            return true;
        },
        [&](Attributes &attributes) {
            if (underline)
                attributes.insert(AttributeName::Underline, int64_t(platform::UnderlineStyleSingle));
            else
                attributes.remove(AttributeName::Underline);
        });
    if (allowed)
        m_view.reportTypingAttributes();
}

// ---- Paragraph changes

ParagraphStyle WindowFormattingController::baseStyleOfParagraph(Range paragraph) const
{
    const platform::AttributedString &text = m_view.textStorage()->attributedString();
    // A paragraph at or past the end of the text, or without a paragraph style attribute, starts
    // from the view's default paragraph style.
    if (paragraph.location < text.length()) {
        if (std::optional<ParagraphStyle> style =
                text.attributeAt(AttributeName::ParagraphStyle, paragraph.location).paragraphStyle())
            return *style;
    }
    return m_view.defaultParagraphStyleOrPlatform();
}

void WindowFormattingController::applyParagraphChange(const StyleChange &change, bool resetTyping)
{
    platform::TextStorage *storage = m_view.textStorage();
    if (!storage)
        return;
    const QString &string = storage->string();
    const QList<Range> ranges = m_view.selectedRanges();
    if (ranges.isEmpty())
        return;
    // A selection: every paragraph it touches changes, all in one undo group.
    if (ranges.first().length > 0) {
        FormattingUndoGroup group(m_view, ParagraphActionKey);
        // All ranges are asked before any edit, so a refusal leaves every paragraph as it was.
        for (const Range &range : ranges) {
            if (!m_view.shouldChangeTextInRange(range, QString()))
                return;
        }
        // The style given to the first changed paragraph; it becomes the typing style when
        // `resetTyping` is set.
        std::optional<ParagraphStyle> first;
        storage->beginEditing();
        for (const Range &range : ranges) {
            std::vector<std::pair<Range, ParagraphStyle>> changes;
            // Each range's paragraph styles are computed before any of them is written.
            ParagraphRanges::forEachParagraphIn(string, range, [&](Range paragraph) {
                ParagraphStyle style = baseStyleOfParagraph(paragraph);
                change(style);
                changes.emplace_back(paragraph, style);
                return true;
            });
            for (const auto &[paragraph, style] : changes) {
                if (!first)
                    first = style;
                // An empty paragraph can still supply `first` but gets no attribute, since a
                // zero-length range holds none.
                if (paragraph.length > 0)
                    storage->addAttribute(AttributeName::ParagraphStyle, style, paragraph);
            }
        }
        storage->endEditing();
        // Unlike character changes, the undo step is noted here whether or not a style really
        // differed.
        group.noteChange();
        m_view.didChangeText();
        if (resetTyping && first) {
            Attributes attributes = m_view.typingAttributes();
            attributes.insert(AttributeName::ParagraphStyle, *first);
            m_view.setTypingAttributes(attributes);
        }
        return;
    }
    // A caret: the change goes to the caret's paragraph and always to the typing attributes. A
    // caret after the last character has a paragraph at the text's end and starts from the default
    // style.
    const Range paragraph = ParagraphRanges::paragraphRangeForRange(string, ranges.first());
    ParagraphStyle style = paragraph.location >= storage->length() ? m_view.defaultParagraphStyleOrPlatform()
                                                                   : baseStyleOfParagraph(paragraph);
    change(style);
    FormattingUndoGroup group(m_view, ParagraphActionKey);
    // An empty paragraph, or one the editor refuses, keeps its text unchanged; the typing
    // attributes below still take the new style.
    if (paragraph.length > 0 && m_view.shouldChangeTextInRange(paragraph, QString())) {
        storage->beginEditing();
        storage->addAttribute(AttributeName::ParagraphStyle, style, paragraph);
        storage->endEditing();
        group.noteChange();
        m_view.didChangeText();
    }
    Attributes attributes = m_view.typingAttributes();
    attributes.insert(AttributeName::ParagraphStyle, style);
    m_view.setTypingAttributes(attributes);
}

void WindowFormattingController::textEditingViewControllerDidChangeAlignment(TextEditingViewController &,
                                                                              uint64_t alignment)
{
    // Values above 4 are clamped to 4 before the conversion.
    const auto value = platform::TextAlignment(std::min<uint64_t>(alignment, 4));
    applyParagraphChange([value](ParagraphStyle &style) { style.alignment = value; }, true);
}

void WindowFormattingController::textEditingViewControllerDidChangeSpacing(TextEditingViewController &,
                                                                            const QString &spacing)
{
    // toFloat gives 0 for text it cannot parse. A multiple of exactly 1 is stored as 0.
    const float multiple = spacing.toFloat();
    applyParagraphChange(
        [multiple](ParagraphStyle &style) {
            style.lineHeightMultiple = multiple == 1.0f ? 0.0 : double(multiple);
            // The other spacing values are reset, so the line-height multiple is the only spacing
            // left on the paragraph.
            style.lineSpacing = 0.0;
            style.paragraphSpacing = 0.0;
            style.minimumLineHeight = 0.0;
            style.maximumLineHeight = 0.0;
            style.paragraphSpacingBefore = 0.0;
        },
        false);
}

void WindowFormattingController::textEditingViewControllerDidChangeListMarkerFormat(TextEditingViewController &,
                                                                                     const QString &markerFormat)
{
    m_lists->changeListMarkerFormat(markerFormat);
    // The bar is refreshed after the list change.
    m_view.reportTypingAttributes();
}

// ---- Panels

void WindowFormattingController::spacingPanelShouldBeCalled()
{
    bool ok = false;
    // Default 1.0, range 0.5 to 10, one decimal. The value goes back as text through the spacing
    // handler, e.g. 1.5 becomes "1.5" and is parsed again there.
    const double multiple = QInputDialog::getDouble(
        m_view.window(), platform::localized(QStringLiteral("FormattingBarSpacingPanelTitle")),
        platform::localized(QStringLiteral("FormattingBarSpacingPanelLabel")), 1.0, 0.5, 10.0, 1, &ok);
    // m_bar is a QPointer and is null once the bar is gone; then the answer is dropped.
    if (ok && m_bar)
        textEditingViewControllerDidChangeSpacing(*m_bar, QString::asprintf("%.1f", multiple));
}

void WindowFormattingController::listMarkerFormatPanelShouldBeCalled()
{
    bool ok = false;
    const QString format = QInputDialog::getText(
        m_view.window(), platform::localized(QStringLiteral("FormattingBarListPanelTitle")),
        platform::localized(QStringLiteral("FormattingBarListPanelLabel")), QLineEdit::Normal,
        QStringLiteral("{decimal}."), &ok);
    // Blank answers are ignored; surrounding spaces are trimmed before the format is used.
    if (ok && !format.trimmed().isEmpty() && m_bar)
        textEditingViewControllerDidChangeListMarkerFormat(*m_bar, format.trimmed());
}

void WindowFormattingController::textEditingViewControllerDidChangeTagsPanelVisibility(TextEditingViewController &,
                                                                                        bool visible)
{
    // With no handler set, the visibility change is ignored.
    if (m_tagsPanelHandler)
        m_tagsPanelHandler(visible);
}

} // namespace orvane
