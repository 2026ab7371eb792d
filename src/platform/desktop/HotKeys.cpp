#include "HotKeys.h"

#include "X11HotKeys.h"

namespace orvane::platform {

namespace {

/// Refuses every registration: the desktop has no global key grabs (Wayland).
class UnsupportedHotKeys final : public HotKeys {
public:
    using HotKeys::HotKeys;
    bool isSupported() const override { return false; }
    int registerHotKey(int, quint32, Identifier, quint64 *) override { return UnsupportedError; }
    int unregisterHotKey(quint64) override { return InvalidError; }
};

} // namespace

std::unique_ptr<HotKeys> HotKeys::create(QObject *parent)
{
    auto x11 = std::make_unique<X11HotKeys>(parent);
    if (x11->isSupported())
        return x11;
    return std::make_unique<UnsupportedHotKeys>(parent);
}

quint32 HotKeys::modifiersFromFlags(quint64 flags)
{
    quint32 modifiers = 0;
    if (flags & (1ull << 20))
        modifiers |= CommandModifier;
    if (flags & (1ull << 19))
        modifiers |= OptionModifier;
    if (flags & (1ull << 18))
        modifiers |= ControlModifier;
    if (flags & (1ull << 17))
        modifiers |= ShiftModifier;
    // The function-key flag goes through as it is.
    modifiers |= quint32(flags & (1ull << 23));
    return modifiers;
}

} // namespace orvane::platform
