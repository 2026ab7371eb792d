#pragma once
// The owner of the program's global shortcuts: it registers each one with the
// desktop's hot-key service under its number (a shortcut's position in the
// settings plus one, signature 'HtKy'), hears the presses and sends the
// shortcut's command to its target, or, without one, to the front-most document
// window. The document window checks a command sent by this handler like a menu
// item before running it.
//
// Main thread only. Every registration ends with the handler.
#include "platform/desktop/HotKeys.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

namespace orvane {

namespace platform {
class CommandTarget;
class WindowController;
} // namespace platform

class HotKeyHandler : public QObject {
    Q_OBJECT
public:
    /// 'HtKy'.
    static constexpr quint32 Signature = 0x48744B79;

    /// One registered shortcut.
    struct HotKey {
        platform::HotKeys::Identifier keyID;
        quint64 hotKeyRef = 0;
        quint32 hotKeyCode = 0;
        quint32 hotKeyModifiers = 0;
        /// Receives the command; null: the front-most document window. Not owned.
        platform::CommandTarget *target = nullptr;
        QString selector;
    };

    /// Over `service` (owned); null: the desktop's own (HotKeys::create()).
    explicit HotKeyHandler(std::unique_ptr<platform::HotKeys> service = {}, QObject *parent = nullptr);
    ~HotKeyHandler() override;

    platform::HotKeys &service() const { return *m_service; }

    /// Registers the combination under {'HtKy', hotKeyID}; on success it replaces
    /// the record of that number. Returns the service's status.
    int addHotKeyCode(quint32 keyCode, quint32 modifiers, quint32 hotKeyID, quint32 options,
                      platform::CommandTarget *target, const QString &selector);
    /// Unregisters the number when it is recorded; forgets it in any case. The
    /// service's status, 0 when nothing was recorded.
    int removeHotKeyForHotKeyID(quint32 hotKeyID);
    /// Sends the recorded command of the number; false when nothing is recorded
    /// or no document window answers the command.
    bool processHotKey(quint32 hotKeyID);
    /// What a press of `identifier` answers the service: 0 when handled, else
    /// the not-handled status.
    int hotKeyEventHandler(platform::HotKeys::Identifier identifier);

    /// The record of a number; null when none.
    const HotKey *hotKey(quint32 hotKeyID) const;

    /// The front-most of the program's visible document windows (the one last
    /// active first); null when none is shown.
    static platform::WindowController *frontmostDocumentWindowController();

private:
    std::unique_ptr<platform::HotKeys> m_service;
    QHash<quint32, HotKey> m_hotKeys;
};

} // namespace orvane
