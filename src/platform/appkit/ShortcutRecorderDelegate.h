#pragma once
// What a ShortcutRecorder asks of and tells its owner. Every method is optional.
#include <QString>
#include <QtGlobal>

#include <utility>

namespace orvane::platform {

class ShortcutRecorder;

class ShortcutRecorderDelegate {
public:
    virtual ~ShortcutRecorderDelegate() = default;

    /// Whether the combination is already in use; the recorder then refuses it
    /// and shows `reason` when one is given.
    virtual bool shortcutRecorderIsKeyCodeTaken(ShortcutRecorder *recorder, int keyCode, quint64 modifierFlags,
                                                QString *reason)
    {
        return false;
    }
    /// The user recorded a new combination (keyCode -1 and flags 0: none).
    virtual void shortcutRecorderKeyComboDidChange(ShortcutRecorder *recorder, int keyCode, quint64 modifierFlags) {}
    /// Recording ended. `endingKeyCode` is the key code of the key press that
    /// ended it, or -1 when something else did (a click elsewhere, focus loss, a
    /// call of endRecording).
    virtual void shortcutRecorderDidEndRecording(ShortcutRecorder *recorder, int endingKeyCode) {}
    /// The user clicked the recorder. Without a delegate a click starts recording;
    /// with one, the delegate decides.
    virtual void shortcutRecorderDidClick(ShortcutRecorder *recorder) {}
    /// The combination that Delete or Forward Delete restores while recording.
    virtual std::pair<int, quint64> shortcutRecorderDefaultKeyCombo(ShortcutRecorder *recorder)
    {
        return {-1, 0};
    }
};

} // namespace orvane::platform
