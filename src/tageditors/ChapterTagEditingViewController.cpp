/*
 * Edits a chapter tag's title in a popover with one text field. The constructor lays out the field
 * with a length-limiting formatter. updateUI sets the limit and loads the tag's title. Return in
 * the field writes the field's text to the tag, and the done button closes the popover, whose
 * closing ends the field's editing.
 */
#include "tageditors/ChapterTagEditingViewController.h"

#include "platform/foundation/Localization.h"
#include "tageditors/TagValueFieldEditor.h"
#include "tags/ChapterTag.h"
#include "window/TextFieldFormatter.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace orvane {

using platform::localized;

ChapterTagEditingViewController::ChapterTagEditingViewController()
    : TagEditingPopoverController(ClassName, ChapterTag::staticTagClass(), false)
{
    contentLayout()->addWidget(new QLabel(localized(QStringLiteral("ChapterTagEditorTitle")), view()), 0, 0);
    m_field = new TagValueFieldEditor(view());
    m_field->setObjectName(QStringLiteral("bookmarkLabelTextField"));
    // Worked width: half the advance of 20 'M's in the field's own font, about ten wide
    // characters.
    m_field->setMinimumWidth(m_field->fontMetrics().horizontalAdvance(QString(MaxLengthOfBookmarkTitle, QLatin1Char('M'))) / 2);
    m_field->setPlaceholderText(localized(QStringLiteral("ChapterTagEditorPlaceholder")));
    m_field->setFieldEditorDelegate(this);
    m_formatter = new TextFieldFormatter(m_field);
    m_formatter->attachTo(m_field);
    contentLayout()->addWidget(m_field, 0, 1);
    QObject::connect(m_field, &TagValueFieldEditor::activated, view(), [this] { bookmarkLabelTextFieldAction(); });
    // The done button ends the field's editing as it closes the popover.
    QObject::disconnect(doneButton(), nullptr, view(), nullptr);
    QObject::connect(doneButton(), &QPushButton::clicked, view(), [this] { doneButtonDidClickedAction(); });
}

std::shared_ptr<ChapterTag> ChapterTagEditingViewController::chapterTag() const
{
    return std::static_pointer_cast<ChapterTag>(speechControlTag());
}

void ChapterTagEditingViewController::updateUI()
{
    m_formatter->setMaximumTextLength(MaxLengthOfBookmarkTitle);
    selectNewTagValue();
}

void ChapterTagEditingViewController::selectNewTagValue()
{
    // With no tag, the field keeps whatever text it had.
    if (const std::shared_ptr<ChapterTag> tag = chapterTag())
        m_field->setValueText(tag->title().isEmpty() ? QString(QLatin1String("")) : tag->title());
}

void ChapterTagEditingViewController::bookmarkLabelTextFieldAction()
{
    // Takes the field's text as it stands, an empty text included.
    if (const std::shared_ptr<ChapterTag> tag = chapterTag())
        tag->setTitle(m_field->text());
}

void ChapterTagEditingViewController::doneButtonDidClickedAction() { closePopover(); }

// Runs on every way the popover closes (the done button, Return, or otherwise), so editing in
// progress ends before the popover goes.
void ChapterTagEditingViewController::popoverWillCloseWork() { m_field->endEditing(); }

} // namespace orvane
