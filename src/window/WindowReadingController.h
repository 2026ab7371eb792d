#pragma once
// Reading a document window aloud. The window reads through the program's one
// shared SpeechController, which it claims (becomes its delegate) before every
// command; a claim stops the reading of any other window. This controller is the
// window's side of it:
//  - the engine's delegate: the text and start position, the switches, reading
//    mode on the engine's start and stop reports, the spoken range as the editor's
//    selection (the selection's colour is the highlight), and the language, voice,
//    rate and volume in force at the spoken word on the status bar;
//  - the playback commands (play or stop, rewind, fast-forward, sentence,
//    paragraph and chapter jumps, the chapter list);
//  - the delegate of the editor's reading-mode keys and of the toolbar's play
//    control with its press-and-hold.
//
// Reading state belongs to the engine: nothing is kept here but the window, and
// every answer asks the engine again. Main thread only.
#include "speech/SpeechControllerDelegate.h"
#include "window/PlaybackControlDelegate.h"
#include "window/PlaybackControlViewDelegate.h"

#include <QObject>

#include <cstdint>

namespace orvane {

namespace platform {
class CommandTable;
}

class MainWindowController;
class SegmentedControl;
class SpeechController;
enum SpeechControllerState : uint64_t;

class WindowReadingController : public QObject,
                                public SpeechControllerDelegate,
                                public PlaybackControlViewDelegate,
                                public PlaybackControlDelegate {
    Q_OBJECT
public:
    explicit WindowReadingController(MainWindowController &window);
    /// Stops reading when this window is the reader.
    ~WindowReadingController() override;

    /// Adds the playback commands to the window's table.
    void registerCommands(platform::CommandTable &table);

    /// This window is the engine's delegate.
    bool isReader() const;
    /// This window is the reader and the engine is not stopped (busy here).
    bool isPlaying() const;
    /// This window is the reader in state Playing, Rewind or Forward.
    bool isReadingHere() const;
    /// The engine's state; Stopped when there is no engine yet.
    SpeechControllerState engineState() const;
    /// Stops reading when this window is the reader (and drops the claim).
    void releaseEngine();
    /// The text or the reading settings changed: when this window is the reader,
    /// the engine prepares the text again.
    void invalidatePreprocessedTextToSpeakIfNeeded();

    // ---- Playback commands; `sender` is what asked (a menu item, a key, the toolbar…)

    void playOrStopSpeech(QObject *sender);
    void rewind(QObject *sender);
    void forward(QObject *sender);
    void gotoPreviousSentence();
    void gotoNextSentence();
    void gotoPreviousParagraph();
    void gotoNextParagraph();
    void goPreviousBookmark();
    void goNextBookmark();
    /// A chapter of the chapter list was chosen: read from it, or show it.
    void chapterListPopUpButtonDidPopUp(uint64_t location);
    /// The play control's action (keyboard or accessibility activation).
    void segmentedControlDidClicked(SegmentedControl &control, int segment);

    // ---- SpeechControllerDelegate

    const platform::AttributedString *textToSpeakForSpeechController(SpeechController *controller) override;
    platform::Range selectedRangeForSpeechController(SpeechController *controller) override;
    bool speechControllerShouldUseLanguageAutoDetection(SpeechController *controller) override;
    bool speechControllerShouldIgnoreTags(SpeechController *controller) override;
    void speechDidStartForSpeechController(SpeechController *controller) override;
    void speechDidStopForSpeechController(SpeechController *controller) override;
    void speechControllerSpeakingRangeDidChange(SpeechController *controller, platform::Range range) override;
    void speechControllerLanguageCodeDidChangeByTag(SpeechController *controller, const QString &languageCode) override;
    void speechControllerVoiceDidChangeByTag(SpeechController *controller,
                                             const OVVoiceIdentifierPtr &voiceIdentifier) override;
    void speechControllerRateDidChangeByTag(SpeechController *controller, double rate) override;
    void speechControllerVolumeDidChangeByTag(SpeechController *controller, double volume) override;

    // ---- PlaybackControlViewDelegate (the editor's reading-mode keys)

    void playbackControlViewDidPlayOrStopSpeech(PlaybackControlView &view) override;
    bool playbackControlViewAllowRewindBack(PlaybackControlView &view) override;
    bool playbackControlViewAllowRewindForward(PlaybackControlView &view) override;
    void playbackControlViewDidStartRewindBack(PlaybackControlView &view) override;
    void playbackControlViewDidStartRewindForward(PlaybackControlView &view) override;
    void playbackControlViewDidStopRewindBack(PlaybackControlView &view) override;
    void playbackControlViewDidStopRewindForward(PlaybackControlView &view) override;
    void playbackControlViewDidGotoPreviousSentence(PlaybackControlView &view) override;
    void playbackControlViewDidGotoNextSentence(PlaybackControlView &view) override;
    void playbackControlViewDidGotoPreviousParagraph(PlaybackControlView &view) override;
    void playbackControlViewDidGotoNextParagraph(PlaybackControlView &view) override;

    // ---- PlaybackControlDelegate (the toolbar's play control)

    void segmentedControlSegmentClicked(SegmentedControl &control, int segment) override;
    void segmentedControlSegmentStartHolding(SegmentedControl &control, int segment) override;
    void segmentedControlSegmentStopHolding(SegmentedControl &control, int segment) override;
    bool segmentedControlShouldExecuteHoldingModeForSegment(SegmentedControl &control, int segment) override;

private:
    SpeechController *engine() const;
    /// The engine after this window claimed it; null when there is none.
    SpeechController *claimEngine();
    /// Validates `command` as a menu item would be (a temporary one); false when refused.
    bool validateCommand(const QString &command);
    /// Commands from a global hot key are validated here first (the menus and the
    /// toolbar validate their own).
    bool passesHotKeyGuard(const QString &command, QObject *sender);
    /// Rewind (back) or fast-forward: nothing when already going that way.
    void seek(bool back, QObject *sender);
    /// The end of a held rewind or fast-forward: reading goes on from where it got
    /// to, or stops when it was not reading.
    void stopSeeking(bool back);
    void jump(void (SpeechController::*command)());
    void enterReadingMode();
    void leaveReadingMode();
    static void closeTrackedMenus();

    MainWindowController &m_window;
};

} // namespace orvane
