#pragma once
// The desktop's service for system-wide keyboard shortcuts: a combination
// registered here reaches the program while another program is in front.
// Each registration carries an identifier (a four-character signature and a
// number); a press of the combination is reported with that identifier.
//
// Combinations are given as the settings store them (KeyCodeTable: key codes
// of the ANSI keyboard) with modifiers in the service's own form (Command 0x100,
// Shift 0x200, Option 0x800, Control 0x1000). The answer of each call is a
// status: 0 for success, else one of the codes below.
//
// `create()` gives the X11 service where the program runs on X11, else one that
// refuses every registration as unsupported (Wayland has no global grabs).
// Main thread only.
#include <QObject>

#include <memory>

namespace orvane::platform {

class HotKeys : public QObject {
    Q_OBJECT
public:
    static constexpr int NoError = 0;
    /// The desktop cannot grab keys at all (Wayland, no display).
    static constexpr int UnsupportedError = -4;
    /// The identifier or combination was malformed (an unknown key).
    static constexpr int InvalidError = -9879;
    /// Another program holds the combination.
    static constexpr int ExistsError = -9878;
    /// No registration answers the identifier.
    static constexpr int NotHandledError = -9874;

    static constexpr quint32 CommandModifier = 0x100;
    static constexpr quint32 ShiftModifier = 0x200;
    static constexpr quint32 OptionModifier = 0x800;
    static constexpr quint32 ControlModifier = 0x1000;

    struct Identifier {
        quint32 signature = 0;
        quint32 id = 0;
        friend bool operator==(const Identifier &, const Identifier &) = default;
    };

    explicit HotKeys(QObject *parent = nullptr) : QObject(parent) {}

    /// The service of this desktop (see the note above).
    static std::unique_ptr<HotKeys> create(QObject *parent = nullptr);
    /// The service's modifiers of stored modifier flags (KeyCodeTable's masks);
    /// the function-key flag (bit 23) goes through unchanged, other bits are dropped.
    static quint32 modifiersFromFlags(quint64 flags);

    /// Whether registrations can succeed here at all.
    virtual bool isSupported() const = 0;
    /// Registers `keyCode` with `modifiers` under `identifier`; `reference` gets
    /// the registration's handle on success.
    virtual int registerHotKey(int keyCode, quint32 modifiers, Identifier identifier, quint64 *reference) = 0;
    /// Ends the registration `reference`.
    virtual int unregisterHotKey(quint64 reference) = 0;

signals:
    /// A registered combination was pressed.
    void hotKeyPressed(orvane::platform::HotKeys::Identifier identifier);
};

} // namespace orvane::platform
