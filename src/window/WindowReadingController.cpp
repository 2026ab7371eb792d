/*
 * Connects one document window to the application's shared speech engine; the window reads aloud
 * while it is the engine's delegate. Playback commands, toolbar segments and the editor's playback
 * keys all end in playOrStopSpeech(), seek(), stopSeeking() or jump(), and all but stopSeeking()
 * first claim the engine, taking the delegate role from any other window. The engine then calls
 * back for the text, the selection and settings. It also reports start and stop, which switch the
 * window into and out of reading mode, and its speaking range and tag-driven voice changes, which
 * go to the selection and the status bar.
 */
#include "window/WindowReadingController.h"

#include "app/SettingsController.h"
#include "app/controller/AppController.h"
#include "document/Document.h"
#include "platform/appkit/CommandTarget.h"
#include "platform/appkit/MenuCommands.h"
#include "speech/SpeechController.h"
#include "tags/TagsStateDirector.h"
#include "window/DocumentEditingTextView.h"
#include "window/DocumentWindowLayout.h"
#include "window/MainWindowController.h"
#include "window/SegmentedControl.h"
#include "window/StatusBarViewController.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace orvane {

using platform::Range;

WindowReadingController::WindowReadingController(MainWindowController &window) : QObject(&window), m_window(window) {}

// Gives up the delegate role so the engine is not left pointing at a destroyed controller.
WindowReadingController::~WindowReadingController() { releaseEngine(); }

// Commands reach the engine through speechController(); the status checks below use
// existingSpeechController() instead.
SpeechController *WindowReadingController::engine() const
{
    AppController *app = AppController::appController();
    return app ? app->speechController() : nullptr;
}

SpeechController *WindowReadingController::claimEngine()
{
    SpeechController *controller = engine();
    if (controller)
        controller->setDelegate(this); // another reader stops here, and leaves reading mode
    return controller;
}

void WindowReadingController::releaseEngine()
{
    AppController *app = AppController::appController();
    SpeechController *controller = app ? app->existingSpeechController() : nullptr;
    // The role is cleared only when this window holds it, so another window's reading is left
    // alone.
    if (controller && controller->delegate() == this)
        controller->setDelegate(nullptr);
}

bool WindowReadingController::isReader() const
{
    AppController *app = AppController::appController();
    const SpeechController *controller = app ? app->existingSpeechController() : nullptr;
    return controller && controller->delegate() == this;
}

SpeechControllerState WindowReadingController::engineState() const
{
    AppController *app = AppController::appController();
    const SpeechController *controller = app ? app->existingSpeechController() : nullptr;
    return controller ? controller->state() : SpeechControllerStateStopped;
}

// Playing here means any state but stopped while this window is the delegate, silent seeking
// included; isReadingHere() counts only the states that speak: playing, and rewinding or
// forwarding aloud.
bool WindowReadingController::isPlaying() const { return isReader() && engineState() != SpeechControllerStateStopped; }

bool WindowReadingController::isReadingHere() const
{
    const SpeechControllerState state = engineState();
    return isReader() && (state == SpeechControllerStatePlaying || state == SpeechControllerStateRewind ||
                          state == SpeechControllerStateForward);
}

void WindowReadingController::invalidatePreprocessedTextToSpeakIfNeeded()
{
    AppController *app = AppController::appController();
    SpeechController *controller = app ? app->existingSpeechController() : nullptr;
    // The engine's preprocessed text is dropped only when it belongs to this window.
    if (controller && controller->delegate() == this)
        controller->invalidatePreprocessedTextToSpeak();
}

// Commands ----------------------------------------------------------------------------------------

void WindowReadingController::registerCommands(platform::CommandTable &table)
{
    // Each selector calls the method of the same name; sender is passed on where that method uses
    // it for the hot-key check.
    table.add(QStringLiteral("playOrStopSpeech:"), [this](QObject *sender) { playOrStopSpeech(sender); });
    table.add(QStringLiteral("rewind:"), [this](QObject *sender) { rewind(sender); });
    table.add(QStringLiteral("forward:"), [this](QObject *sender) { forward(sender); });
    table.add(QStringLiteral("gotoPreviousSentence:"), [this](QObject *) { gotoPreviousSentence(); });
    table.add(QStringLiteral("gotoNextSentence:"), [this](QObject *) { gotoNextSentence(); });
    table.add(QStringLiteral("gotoPreviousParagraph:"), [this](QObject *) { gotoPreviousParagraph(); });
    table.add(QStringLiteral("gotoNextParagraph:"), [this](QObject *) { gotoNextParagraph(); });
    table.add(QStringLiteral("goPreviousBookmark:"), [this](QObject *) { goPreviousBookmark(); });
    table.add(QStringLiteral("goNextBookmark:"), [this](QObject *) { goNextBookmark(); });
    // The sub-items of the play group, clicked as labels (labels-only toolbar).
    table.add(QStringLiteral("playOrStopSpeechComplexClicked:"), [this](QObject *sender) {
        // Outside a labels-only toolbar these three commands do nothing.
        if (m_window.toolbarDisplayModeIsLabelOnly())
            playOrStopSpeech(sender);
    });
    table.add(QStringLiteral("rewindComplexClicked:"), [this](QObject *sender) {
        if (m_window.toolbarDisplayModeIsLabelOnly())
            rewind(sender);
    });
    table.add(QStringLiteral("forwardComplexClicked:"), [this](QObject *sender) {
        if (m_window.toolbarDisplayModeIsLabelOnly())
            forward(sender);
    });
}

bool WindowReadingController::validateCommand(const QString &command)
{
    // A throwaway action carrying the command is validated as a menu item would be, so the answer
    // matches the menu's enabled state.
    QAction item(QString(), nullptr);
    platform::MenuCommands::setCommand(&item, command);
    return m_window.validateUserInterfaceItem(&item);
}

bool WindowReadingController::passesHotKeyGuard(const QString &command, QObject *sender)
{
    // Only hot-key senders are checked here; every other sender passes.
    if (!sender || !sender->inherits("orvane::HotKeyHandler"))
        return true;
    return validateCommand(command);
}

void WindowReadingController::playOrStopSpeech(QObject *sender)
{
    if (!passesHotKeyGuard(QStringLiteral("playOrStopSpeech:"), sender))
        return;
    SpeechController *controller = engine();
    if (!controller)
        return;
    // A stop takes no repair: the text being read stays as it is.
    if (!isPlaying())
        m_window.prepareDocumentForSpeechOrExport();
    // The state checked next is the engine's, not this window's: if another window is reading,
    // this press claims the engine and stops it rather than starting a new reading.
    claimEngine();
    if (controller->state() != SpeechControllerStateStopped)
        controller->stop();
    else
        controller->play();
}

void WindowReadingController::seek(bool back, QObject *sender)
{
    if (!passesHotKeyGuard(QString::fromLatin1(back ? "rewind:" : "forward:"), sender))
        return;
    SpeechController *controller = engine();
    if (!controller)
        return;
    const SpeechControllerState state = controller->state();
    // A start in the direction already under way, aloud or silent, is ignored, so the seek is not
    // restarted.
    const bool already = back ? (state == SpeechControllerStateRewind || state == SpeechControllerStateRewindWithoutReading)
                              : (state == SpeechControllerStateForward || state == SpeechControllerStateForwardWithoutReading);
    if (already)
        return;
    if (!isPlaying())
        m_window.prepareDocumentForSpeechOrExport();
    claimEngine();
    if (back)
        controller->rewind();
    else
        controller->forward();
}

void WindowReadingController::rewind(QObject *sender) { seek(true, sender); }

void WindowReadingController::forward(QObject *sender) { seek(false, sender); }

// Ends a held seek. A silent seek stops the engine, an aloud one returns to normal playing, and
// any other state (for example a seek in the other direction) is left as it is.
void WindowReadingController::stopSeeking(bool back)
{
    SpeechController *controller = engine();
    if (!controller)
        return;
    const SpeechControllerState state = controller->state();
    const SpeechControllerState silent =
        back ? SpeechControllerStateRewindWithoutReading : SpeechControllerStateForwardWithoutReading;
    const SpeechControllerState aloud = back ? SpeechControllerStateRewind : SpeechControllerStateForward;
    // Only the window that started the seek ends it.
    if (controller->delegate() != this)
        return;
    if (state == silent)
        controller->stop();
    else if (state == aloud)
        controller->play();
}

// Runs one engine navigation through a member pointer after claiming the engine, so a jump from a
// window that was not reading takes the engine over; without an engine nothing happens.
void WindowReadingController::jump(void (SpeechController::*command)())
{
    if (SpeechController *controller = claimEngine())
        (controller->*command)();
}

void WindowReadingController::gotoPreviousSentence() { jump(&SpeechController::gotoPreviousSentence); }
void WindowReadingController::gotoNextSentence() { jump(&SpeechController::gotoNextSentence); }
void WindowReadingController::gotoPreviousParagraph() { jump(&SpeechController::gotoPreviousParagraph); }
void WindowReadingController::gotoNextParagraph() { jump(&SpeechController::gotoNextParagraph); }
void WindowReadingController::goPreviousBookmark() { jump(&SpeechController::gotoPreviousBookmark); }
void WindowReadingController::goNextBookmark() { jump(&SpeechController::gotoNextBookmark); }

void WindowReadingController::chapterListPopUpButtonDidPopUp(uint64_t location)
{
    if (SpeechController *controller = claimEngine())
        controller->gotoBookmarkAtLocation(int64_t(std::min<uint64_t>(location, uint64_t(INT64_MAX))));
}

void WindowReadingController::segmentedControlDidClicked(SegmentedControl &control, int segment)
{
    segmentedControlSegmentClicked(control, segment);
}

// The engine's questions and reports ------------------------------------------------------------

const platform::AttributedString *WindowReadingController::textToSpeakForSpeechController(SpeechController *)
{
    // The engine reads the document's underlying storage; with no document it gets null.
    Document *document = m_window.mainDocument();
    return document ? &document->textStorage().realStorage() : nullptr;
}

Range WindowReadingController::selectedRangeForSpeechController(SpeechController *)
{
    DocumentEditingTextView *view = m_window.textView();
    // With no text view the engine gets an empty range at 0.
    return view ? view->selectedRange() : Range{0, 0};
}

bool WindowReadingController::speechControllerShouldUseLanguageAutoDetection(SpeechController *)
{
    AppController *app = AppController::appController();
    return app && app->settingsController()->isUsingAutoLanguageDetectionOnTheFly();
}

bool WindowReadingController::speechControllerShouldIgnoreTags(SpeechController *)
{
    // Tags are ignored only when a director exists and reports tags off; without a director they
    // are read.
    const auto director = m_window.tagsStateDirector();
    return director && !director->isTagsEnabled();
}

// The engine's start and stop reports switch this window into and out of reading mode.
void WindowReadingController::speechDidStartForSpeechController(SpeechController *) { enterReadingMode(); }

void WindowReadingController::speechDidStopForSpeechController(SpeechController *) { leaveReadingMode(); }

void WindowReadingController::speechControllerSpeakingRangeDidChange(SpeechController *, Range range)
{
    // The highlight is the selection; the window keeps it in view.
    if (DocumentEditingTextView *view = m_window.textView())
        view->setSelectedRange(range);
}

void WindowReadingController::speechControllerLanguageCodeDidChangeByTag(SpeechController *, const QString &languageCode)
{
    // Language, voice, rate and volume changed by a tag in the text are shown in the status bar.
    m_window.statusBarViewController()->updateWithNewLanguageCode(languageCode);
}

void WindowReadingController::speechControllerVoiceDidChangeByTag(SpeechController *,
                                                                  const OVVoiceIdentifierPtr &voiceIdentifier)
{
    m_window.statusBarViewController()->updateWithNewVoiceIdentifier(voiceIdentifier);
}

void WindowReadingController::speechControllerRateDidChangeByTag(SpeechController *, double rate)
{
    m_window.statusBarViewController()->updateWithNewRate(rate);
}

void WindowReadingController::speechControllerVolumeDidChangeByTag(SpeechController *, double volume)
{
    m_window.statusBarViewController()->updateWithNewVolume(volume);
}

// Reading mode ----------------------------------------------------------------------------------

void WindowReadingController::closeTrackedMenus()
{
    // A menu of the main menu or of the toolbar that is open would otherwise act
    // on a window whose state changed under it.
    while (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        menu->close();
        if (QApplication::activePopupWidget() == menu)
            break;
    }
}

// While reading, the text can be neither edited nor selected, and the formatting bar and tags
// panel are disabled, not hidden. WindowPanelsController does not change their enabled state while
// isPlaying() is true, so they stay off until leaveReadingMode().
void WindowReadingController::enterReadingMode()
{
    DocumentEditingTextView *view = m_window.textView();
    if (!view)
        return;
    view->setEditable(false);
    view->setSelectable(false);
    m_window.updateToolbarValidation();
    if (DocumentWindowLayout *layout = m_window.windowLayout()) {
        if (QWidget *bar = layout->formattingBar())
            bar->setEnabled(false);
        if (QWidget *panel = layout->tagsPanel())
            panel->setEnabled(false);
    }
    m_window.updateTextViewTypingAttributes();
    m_window.updateTagsFindReplacePaletteIfNeeded();
    closeTrackedMenus();
    m_window.closeTagEditorPopover();
}

// Nothing is restored without both a text view and a document.
void WindowReadingController::leaveReadingMode()
{
    DocumentEditingTextView *view = m_window.textView();
    Document *document = m_window.mainDocument();
    if (!view || !document)
        return;
    const bool editing = document->isEditing();
    // Editability follows the document's edit mode again, while selection comes back in either
    // mode.
    view->setEditable(editing);
    view->setSelectable(true);
    // Set again, so that a caret out of edit mode widens to one character.
    if (!view->isEditable())
        view->setSelectedRange(view->selectedRange());
    m_window.updateToolbarValidation();
    closeTrackedMenus();
    m_window.updateStatusBarFromSelection();
    DocumentWindowLayout *layout = m_window.windowLayout();
    // The formatting bar follows edit mode, as updateRichTextEditingToolbarAnimate() sets it when
    // not reading.
    if (QWidget *bar = layout ? layout->formattingBar() : nullptr)
        bar->setEnabled(editing);
    m_window.updateTextViewTypingAttributes();
    m_window.updateTagsFindReplacePaletteIfNeeded();
    if (QWidget *panel = layout ? layout->tagsPanel() : nullptr)
        panel->setEnabled(true);
}

// The editor's reading-mode keys ----------------------------------------------------------------

void WindowReadingController::playbackControlViewDidPlayOrStopSpeech(PlaybackControlView &view)
{
    // Play/stop and paragraph jumps from the editor's keys run only when the window's validation
    // enables them; sentence jumps run without that check.
    if (validateCommand(QStringLiteral("playOrStopSpeech:")))
        playOrStopSpeech(&view);
}

bool WindowReadingController::playbackControlViewAllowRewindBack(PlaybackControlView &)
{
    // A rewind cannot start while one is already running, aloud or silent; the forward check below
    // works the same way for forwarding.
    const SpeechControllerState state = engineState();
    return state != SpeechControllerStateRewind && state != SpeechControllerStateRewindWithoutReading;
}

bool WindowReadingController::playbackControlViewAllowRewindForward(PlaybackControlView &)
{
    const SpeechControllerState state = engineState();
    return state != SpeechControllerStateForward && state != SpeechControllerStateForwardWithoutReading;
}

void WindowReadingController::playbackControlViewDidStartRewindBack(PlaybackControlView &view) { rewind(&view); }

void WindowReadingController::playbackControlViewDidStartRewindForward(PlaybackControlView &view) { forward(&view); }

void WindowReadingController::playbackControlViewDidStopRewindBack(PlaybackControlView &) { stopSeeking(true); }

void WindowReadingController::playbackControlViewDidStopRewindForward(PlaybackControlView &) { stopSeeking(false); }

void WindowReadingController::playbackControlViewDidGotoPreviousSentence(PlaybackControlView &) { gotoPreviousSentence(); }

void WindowReadingController::playbackControlViewDidGotoNextSentence(PlaybackControlView &) { gotoNextSentence(); }

void WindowReadingController::playbackControlViewDidGotoPreviousParagraph(PlaybackControlView &)
{
    if (validateCommand(QStringLiteral("gotoPreviousParagraph:")))
        gotoPreviousParagraph();
}

void WindowReadingController::playbackControlViewDidGotoNextParagraph(PlaybackControlView &)
{
    if (validateCommand(QStringLiteral("gotoNextParagraph:")))
        gotoNextParagraph();
}

// The toolbar's play control --------------------------------------------------------------------

void WindowReadingController::segmentedControlSegmentClicked(SegmentedControl &control, int segment)
{
    // Segments 0, 1 and 2 are previous sentence, play or stop, and next sentence; a click on any
    // other segment does nothing.
    switch (segment) {
    case 0: gotoPreviousSentence(); break;
    case 1: playOrStopSpeech(&control); break;
    case 2: gotoNextSentence(); break;
    default: break;
    }
}

void WindowReadingController::segmentedControlSegmentStartHolding(SegmentedControl &control, int segment)
{
    // Holding an outer segment seeks (0 rewinds, 2 forwards), and releasing it ends that seek
    // through stopSeeking().
    if (segment == 0)
        rewind(&control);
    else if (segment == 2)
        forward(&control);
}

void WindowReadingController::segmentedControlSegmentStopHolding(SegmentedControl &, int segment)
{
    if (segment == 0)
        stopSeeking(true);
    else if (segment == 2)
        stopSeeking(false);
}

bool WindowReadingController::segmentedControlShouldExecuteHoldingModeForSegment(SegmentedControl &, int segment)
{
    // Holding mode is allowed only on the outer segments, and not while a seek in that segment's
    // direction is already running; the middle segment and any other return false.
    const SpeechControllerState state = engineState();
    if (segment == 0)
        return state != SpeechControllerStateRewind && state != SpeechControllerStateRewindWithoutReading;
    if (segment == 2)
        return state != SpeechControllerStateForward && state != SpeechControllerStateForwardWithoutReading;
    return false;
}

} // namespace orvane
