#include "window/TagsTextView.h"

#include "window/TagsTextViewDelegate.h"

#include <QDragEnterEvent>
#include <QMimeData>

namespace orvane {

TagsTextView::TagsTextView(QWidget *parent) : PlaybackControlView(parent) {}

TagsTextView::~TagsTextView() = default;

TagsContainer *TagsTextView::tagsContainer()
{
    return m_tagsDelegate ? m_tagsDelegate->tagsTextViewTagsContainer(*this) : nullptr;
}

void TagsTextView::willDeleteCharacters()
{
    if (m_tagsDelegate)
        m_tagsDelegate->tagsTextViewWillDeleteCharacters(*this);
}

void TagsTextView::didDeleteCharacters()
{
    if (m_tagsDelegate)
        m_tagsDelegate->tagsTextViewDidDeleteCharacters(*this);
}

QStringList TagsTextView::writablePasteboardTypes() const
{
    return PlaybackControlView::writablePasteboardTypes() << DocumentPasteboardType;
}

bool TagsTextView::writeSelectionToPasteboard(QMimeData *pasteboard, const QString &type) const
{
    return PlaybackControlView::writeSelectionToPasteboard(pasteboard, type);
}

QStringList TagsTextView::readablePasteboardTypes() const { return PlaybackControlView::readablePasteboardTypes(); }

bool TagsTextView::readSelectionFromPasteboard(const QMimeData *pasteboard, const QString &type)
{
    return PlaybackControlView::readSelectionFromPasteboard(pasteboard, type);
}

QStringList TagsTextView::acceptableDragTypes() const { return PlaybackControlView::acceptableDragTypes(); }

Qt::DropAction TagsTextView::dragOperationForDrag(const QDropEvent *event, const QString &type) const
{
    return PlaybackControlView::dragOperationForDrag(event, type);
}

bool TagsTextView::performDragOperation(QDropEvent *event) { return PlaybackControlView::performDragOperation(event); }

void TagsTextView::cleanUpAfterDragOperation() { PlaybackControlView::cleanUpAfterDragOperation(); }

void TagsTextView::changingTagIDForNormalTagsInAttrString(const platform::AttributedString &) {}

void TagsTextView::changeTagIDsOfBrokenLocalTagsInAttrString(const platform::AttributedString &) {}

void TagsTextView::rebindLocalTagValuesInString(const platform::AttributedString &) {}

void TagsTextView::repareTagsIfNeeded(platform::TextStorage &) {}

void TagsTextView::dragEnterEvent(QDragEnterEvent *event) { PlaybackControlView::dragEnterEvent(event); }

void TagsTextView::dragLeaveEvent(QDragLeaveEvent *event) { PlaybackControlView::dragLeaveEvent(event); }

} // namespace orvane
