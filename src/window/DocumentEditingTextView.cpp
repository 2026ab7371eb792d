/*
 * Extends the tag-aware text view with the document editor's behaviour. Each default the editor
 * needs, the typing font and the text colour, is asked of the delegate first and falls back to a
 * platform value. With a formatting bar attached, setting the typing attributes reads the
 * storage's formatting state at the caret or over the selection and sends it to the bar before
 * storing the attributes. Attaching a bar triggers this at once.
 */
#include "window/DocumentEditingTextView.h"

#include "document/TextStorage.h"
#include "platform/appkit/MenuCommands.h"
#include "platform/foundation/UndoManager.h"
#include "window/FontCatalog.h"
#include "window/FormattingStateReader.h"
#include "window/TextEditingViewController.h"

#include <QAction>
#include <QFontDatabase>

namespace orvane {

DocumentEditingTextView::DocumentEditingTextView(QWidget *parent) : TagsTextView(parent) {}

DocumentEditingTextView::~DocumentEditingTextView() = default;

bool DocumentEditingTextView::shouldChangeTextInRange(platform::Range range, const QString &replacement)
{
    auto *storage = dynamic_cast<TextStorage *>(textStorage());
    if (!storage)
        return TagsTextView::shouldChangeTextInRange(range, replacement);
    // The real attributes are on only while the base check runs and are switched off before
    // returning, so the storage's usual mode is left as it was.
    storage->setShouldUseRealAttributes(true);
    const bool answer = TagsTextView::shouldChangeTextInRange(range, replacement);
    storage->setShouldUseRealAttributes(false);
    return answer;
}

bool DocumentEditingTextView::validateUserInterfaceItem(QAction *item) const
{
    const QString command = platform::MenuCommands::command(item);
    const bool isUndo = command == QLatin1String("undo:");
    if (!isUndo && command != QLatin1String("redo:"))
        return true;
    const platform::UndoManager *manager = undoManager();
    // The title is set whenever a manager exists, even when the item then ends up disabled because
    // the view is not editable.
    if (manager)
        item->setText(isUndo ? manager->undoMenuItemTitle() : manager->redoMenuItemTitle());
    return isEditable() && manager && (isUndo ? manager->canUndo() : manager->canRedo());
}

void DocumentEditingTextView::changeDocumentBackgroundColor(const platform::Color &color)
{
    // The view shows the colour before the delegate hears of it, so the delegate sees the view
    // already changed.
    setBackgroundColor(color.toQColor());
    if (m_editingDelegate)
        m_editingDelegate->documentEditingTextViewDidChangeDocumentBackgroundColor(*this, color);
}

platform::FontDescriptor DocumentEditingTextView::defaultTypingFont()
{
    if (m_editingDelegate) {
        if (auto font = m_editingDelegate->documentEditingTextViewDefaultTypingFont(*this))
            return *font;
    }
    return platform::FontDescriptor::fromQFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

platform::Color DocumentEditingTextView::defaultTypingForegroundColor()
{
    if (m_editingDelegate) {
        if (auto color = m_editingDelegate->documentEditingTextViewDefaultTypingForegroundColor(*this))
            return *color;
    }
    // A grey level of 0, the black the header promises.
    return platform::Color::white(0.0);
}

void DocumentEditingTextView::setTextEditingViewController(TextEditingViewController *bar)
{
    m_bar = bar;
    if (m_bar)
        reportTypingAttributes();
}

std::optional<platform::ParagraphStyle> DocumentEditingTextView::defaultParagraphStyle() const
{
    const auto *storage = dynamic_cast<const TextStorage *>(textStorage());
    if (!storage || !storage->defaultTextAttributes())
        return std::nullopt;
    return storage->defaultTextAttributes()->value(platform::AttributeName::ParagraphStyle).paragraphStyle();
}

platform::ParagraphStyle DocumentEditingTextView::defaultParagraphStyleOrPlatform() const
{
    return defaultParagraphStyle().value_or(platform::ParagraphStyle::defaultStyle());
}

void DocumentEditingTextView::setTypingAttributes(const platform::Attributes &attributes)
{
    // Without a bar there is nothing to report, and without a storage nothing to read, so the
    // attributes go straight through.
    if (!m_bar || !textStorage()) {
        TagsTextView::setTypingAttributes(attributes);
        return;
    }
    platform::Attributes completed = attributes;
    FormattingStateReader reader(textStorage()->attributedString(), FontCatalog::shared(),
                                 {defaultTypingFont(), defaultTypingForegroundColor(), defaultParagraphStyle()});
    const QList<platform::Range> ranges = selectedRanges();
    // No selection, or a collapsed first range, reads at the caret (location 0 when there is no
    // range). A selection such as {4, 6} reads over every selected range. `completed` is handed to
    // the reader in both cases.
    const TextFormattingState state = ranges.isEmpty() || ranges.first().length == 0
        ? reader.stateAtCaret(ranges.isEmpty() ? 0 : ranges.first().location, completed)
        : reader.stateOverRanges(ranges, completed);
    // The bar is updated before the base view stores the completed attributes.
    m_bar->updateWithState(state);
    TagsTextView::setTypingAttributes(completed);
}

} // namespace orvane
