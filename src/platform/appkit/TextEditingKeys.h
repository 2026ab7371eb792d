#pragma once
// Which editing command a key press means in a text view: the platform's standard
// shortcuts for undo, redo, cut, paste and the deletions, Return, Tab, and typed
// characters. Navigation and selection keys are not editing keys; Qt handles them.
class QKeyEvent;

namespace orvane::platform {

class TextView;

class TextEditingKeys {
public:
    using Command = void (*)(TextView &view, const QKeyEvent &event);

    /// The command of `event`, or null when it is no editing key.
    static Command commandFor(const QKeyEvent &event);
    /// True when the key types its text: printable characters without Ctrl or Meta.
    static bool typesText(const QKeyEvent &event);
};

} // namespace orvane::platform
