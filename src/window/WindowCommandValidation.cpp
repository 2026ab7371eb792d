/*
 * Provides three speech predicates over ValidationState and two static tables that turn a command
 * name or a toolbar identifier into an enabled state plus optional text keys. The instance side
 * gathers a fresh ValidationState from the window on every call, then applies the table's answer
 * to a QAction or a toolbar item. Two text-wide facts (a chapter tag exists, any tag exists) are
 * kept in optionals. Only textDidChange clears them, so it must be called after every edit of the
 * text, or those facts go stale.
 */
#include "window/WindowCommandValidation.h"

#include "app/SettingsController.h"
#include "app/controller/AppController.h"
#include "document/Document.h"
#include "platform/appkit/MenuCommands.h"
#include "platform/foundation/Localization.h"
#include "tags/TagsAnalysis.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"
#include "window/MainWindowCustomToolbarItem.h"
#include "window/SegmentedControl.h"
#include "window/WindowImages.h"

#include <QAction>

namespace orvane {

using platform::localized;
using platform::Range;

// Facts ----------------------------------------------------------------------------------

bool ValidationState::readingHere() const
{
    // Every predicate requires isReader, so another window being read never counts as reading
    // here.
    return isReader && (state == SpeechControllerStatePlaying || state == SpeechControllerStateRewind ||
                        state == SpeechControllerStateForward);
}

// Any engine state except Stopped counts as busy, including RewindWithoutReading, which
// readingHere excludes.
bool ValidationState::busyHere() const { return isReader && state != SpeechControllerStateStopped; }

bool ValidationState::rewindingHere() const
{
    return isReader && (state == SpeechControllerStateRewind || state == SpeechControllerStateRewindWithoutReading);
}

// Tables -----------------------------------------------------------------------------------

std::optional<bool> WindowCommandValidation::validateCommand(const QString &command, const ValidationState &s,
                                                             QString *titleKey)
{
    // Writes a title key only when the caller asked for one.
    auto title = [titleKey](const char *key) {
        if (titleKey)
            *titleKey = QString::fromLatin1(key);
    };
    auto is = [&command](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (command == QLatin1String(name))
                return true;
        }
        return false;
    };
    // Cleared first, so a command that sets no title returns an empty key, which means keep the
    // current title.
    if (titleKey)
        titleKey->clear();
    // Going back needs text and a selection that does not start at location 0.
    if (is({"rewind:", "rewindComplexClicked:"}))
        return s.hasText && !s.selectionAtStart;
    if (is({"playOrStopSpeech:", "playOrStopSpeechComplexClicked:"})) {
        title(s.readingHere() ? "StopMenuItemTitle" : "PlayMenuItemTitle");
        // While this window reads, Stop stays enabled even with no text ahead; Play needs a text
        // character after the selection.
        return s.readingHere() || s.textAhead;
    }
    if (is({"forward:", "forwardComplexClicked:"}))
        return s.textAhead;
    if (is({"gotoPreviousParagraph:"})) {
        // The title changes while rewinding, but whether the item is enabled does not depend on
        // the speech state.
        title(s.rewindingHere() ? "GotoPrevParagraphInRewindModeMenuItemTitle" : "GotoPrevParagraphMenuItemTitle");
        return s.hasText && !s.selectionAtStart;
    }
    if (is({"gotoNextParagraph:"})) {
        title(s.rewindingHere() ? "GotoNextParagraphInRewindModeMenuItemTitle" : "GotoNextParagraphMenuItemTitle");
        return s.hasText;
    }
    if (is({"showOrHideTextEditingModeToolbar:"})) {
        title(s.editing ? "HideTextEditingModeMenuItemTitle" : "ShowTextEditingModeMenuItemTitle");
        // Disabled while the window animates, in either edit state.
        return s.editingAllowed && !s.animationInProgress;
    }
    if (is({"chapterListPopUpMenuWillPopUp:"}))
        return s.hasChapterTag;
    if (is({"exportDocumentToiTunesAction:", "exportDocumentToAudioFileAction:"}))
        return s.hasText;
    // Blocked by any non-Stopped state of this window's reading, not only while it plays.
    if (is({"removeAllTags:"}))
        return !s.busyHere() && s.editing && s.hasAnyTag && s.editingAllowed;
    if (is({"showInsertAndReplaceTagsWindow:"}))
        return s.editing;
    // Returning none tells the caller this table does not cover the command, so the caller decides
    // by other means.
    return std::nullopt;
}

ToolbarItemValidation WindowCommandValidation::validateToolbarItem(const QString &identifier, const ValidationState &s)
{
    ToolbarItemValidation v;
    // Rewind, the previous-paragraph item and the paragraph group's first segment all share this
    // rule.
    const bool previousAllowed = s.hasText && !s.selectionAtStart;
    if (identifier == RewindItem || identifier == GotoPrevParagraphItem) {
        v.enabled = previousAllowed;
    } else if (identifier == PlayOrStopItem) {
        v.enabled = s.readingHere() || s.textAhead;
        v.labelKey = (s.readingHere() ? QStringLiteral("StopToolbarItemLabel") : QStringLiteral("PlayToolbarItemLabel"));
        v.toolTipKey = (s.readingHere() ? QStringLiteral("StopToolbarItemTooltip") : QStringLiteral("PlayToolbarItemTooltip"));
    } else if (identifier == ForwardItem) {
        v.enabled = s.textAhead;
    } else if (identifier == PlayStopComplexItem) {
        v.enabled = s.textBehind || s.textAhead;
        // Segment 0 follows text behind, and segments 1 and 2 follow text ahead. Segment 1 is the
        // play segment whose image the item overload replaces.
        v.segmentsEnabled = {s.textBehind, s.textAhead, s.textAhead};
        v.playSegmentImage = (s.readingHere() ? QStringLiteral("pause") : QStringLiteral("play"));
    } else if (identifier == ParagraphComplexItem) {
        v.segmentsEnabled = {previousAllowed, s.hasText};
        // The group stays enabled while either of its segments is.
        v.enabled = previousAllowed || s.hasText;
    } else if (identifier == GotoNextParagraphItem || identifier == ExportToiTunesItem) {
        v.enabled = s.hasText;
    } else if (identifier == InsertReplaceTagsItem) {
        v.enabled = s.editing;
    } else if (identifier == ToggleEditModeItem) {
        v.enabled = s.editingAllowed;
    } else if (identifier == ChapterListItem) {
        v.enabled = s.hasChapterTag;
    }
    // Identifiers not listed come back enabled, with no texts, segments or image to change.
    return v;
}

// The window's facts ---------------------------------------------------------------------------

WindowCommandValidation::WindowCommandValidation(MainWindowController &window) : m_window(window) {}

void WindowCommandValidation::textDidChange()
{
    // Only the cached text-wide facts are dropped; everything else is worked out fresh on every
    // state() call anyway.
    m_hasChapterTag.reset();
    m_hasAnyTag.reset();
}

ValidationState WindowCommandValidation::state()
{
    ValidationState s;
    AppController *app = AppController::appController();
    // With no app or no existing engine, isReader stays false and state stays Stopped, so no
    // reading predicate holds.
    if (SpeechController *engine = app ? app->existingSpeechController() : nullptr) {
        s.isReader = engine->delegate() == m_window.speechControllerDelegate();
        s.state = engine->state();
    }
    if (app)
        s.editingAllowed = app->settingsController()->isTextEditingAllowed();
    s.animationInProgress = m_window.isAnimationInProgress();
    Document *document = m_window.mainDocument();
    DocumentEditingTextView *view = m_window.textView();
    // Without a document or view, the text facts keep their defaults: no text, selection at start,
    // not editing.
    if (!document || !view)
        return s;
    s.editing = document->isEditing();
    const platform::AttributedString &text = document->textStorage().realStorage();
    const uint64_t length = text.length();
    // The location is clamped so that length - location cannot wrap around. With length 10 and a
    // stale selection at 12, location becomes 10 and the ahead range is {10, 0}.
    const uint64_t location = std::min<uint64_t>(view->selectedRange().location, length);
    s.selectionAtStart = location == 0;
    s.hasText = m_window.textStorageHasAnyTextCharacters();
    // textAhead and textBehind are scanned only when the window reports text; otherwise both stay
    // false.
    if (s.hasText) {
        s.textAhead = TagsAnalysis::hasAnyTextCharactersInRange(text, Range{location, length - location});
        s.textBehind = TagsAnalysis::hasAnyTextCharactersInRange(text, Range{0, location});
    }
    // The scan from location 0 runs only once per text change; later calls reuse the cached
    // answer.
    if (!m_hasChapterTag)
        m_hasChapterTag = TagsAnalysis::locationOfNextChapterTagFromLocation(text, 0, false) != platform::NotFound;
    if (!m_hasAnyTag)
        m_hasAnyTag = TagsAnalysis::hasAnyTag(text);
    s.hasChapterTag = *m_hasChapterTag;
    s.hasAnyTag = *m_hasAnyTag;
    return s;
}

std::optional<bool> WindowCommandValidation::validateUserInterfaceItem(QAction *item)
{
    if (!item)
        return std::nullopt;
    QString titleKey;
    // The command name comes from the action itself, so the same table serves menu items and
    // temporary actions.
    const std::optional<bool> enabled = validateCommand(platform::MenuCommands::command(item), state(), &titleKey);
    // The item is retitled only for table commands that set a key; its enabled state is left to
    // the caller, who gets the result.
    if (enabled && !titleKey.isEmpty())
        item->setText(localized(titleKey));
    return enabled;
}

bool WindowCommandValidation::validateToolbarItem(MainWindowCustomToolbarItem &item)
{
    const ToolbarItemValidation v = validateToolbarItem(item.itemIdentifier(), state());
    if (!v.labelKey.isEmpty())
        item.setLabel(localized(v.labelKey));
    if (!v.toolTipKey.isEmpty())
        item.setToolTip(localized(v.toolTipKey));
    // Segment states and the image apply only when the item's view is a SegmentedControl; the
    // index of each entry in the list is the segment index.
    if (auto *control = qobject_cast<SegmentedControl *>(item.view())) {
        for (int i = 0; i < v.segmentsEnabled.size(); ++i)
            control->setEnabled(v.segmentsEnabled[i], i);
        if (!v.playSegmentImage.isEmpty())
            control->setImage(WindowImages::icon(v.playSegmentImage), 1);
    }
    return v.enabled;
}

} // namespace orvane
