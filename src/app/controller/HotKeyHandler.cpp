/*
 * Keeps the global shortcuts registered with the desktop's hot-key service and turns each press
 * into a command. addHotKeyCode registers a key combination and records it by number. The
 * service's hotKeyPressed signal reaches hotKeyEventHandler, which filters by signature and passes
 * the number to processHotKey. processHotKey sends the recorded selector to the shortcut's target,
 * or else to the window found by frontmostDocumentWindowController. That lookup relies on a
 * process-wide activation list, fed by a single focus listener that the first handler installs,
 * and the destructor unregisters every record still held.
 */
#include "HotKeyHandler.h"

#include "platform/appkit/CommandTarget.h"
#include "platform/appkit/DocumentWindow.h"
#include "platform/appkit/WindowController.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>

namespace orvane {

namespace {

/// Document windows by the order they were last active, the latest first.
QList<QPointer<platform::DocumentWindow>> &activationOrder()
{
    // Function-local static: one list for the whole process, shared by every handler. Entries are
    // guarded pointers, so a closed window turns null instead of dangling.
    static QList<QPointer<platform::DocumentWindow>> order;
    return order;
}

// Maps a focused QWindow back to its top-level widget. The result is null when that widget is not
// a DocumentWindow, such as a dialog or panel.
platform::DocumentWindow *documentWindowOf(QWindow *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return qobject_cast<platform::DocumentWindow *>(widget);
    }
    return nullptr;
}

/// Follows which document window the user worked in last: while another
/// program is in front, that window is still the program's front-most.
void followActivation()
{
    // The flag makes the connection only once per process, even when several handlers are made.
    // Without a QGuiApplication nothing is followed and the order stays empty.
    static bool following = false;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (following || !app)
        return;
    following = true;
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [](QWindow *focus) {
        platform::DocumentWindow *window = focus ? documentWindowOf(focus) : nullptr;
        // Focus moving to a non-document window, or to none, leaves the order alone, so the
        // document window used last keeps its place.
        if (!window)
            return;
        auto &order = activationOrder();
        // Drops dead entries and the window's earlier place before prepending, which keeps one
        // entry per window: with [A, B], focusing B gives [B, A].
        order.removeIf([window](const QPointer<platform::DocumentWindow> &w) { return !w || w == window; });
        order.prepend(window);
    });
}

} // namespace

HotKeyHandler::HotKeyHandler(std::unique_ptr<platform::HotKeys> service, QObject *parent)
    : QObject(parent), m_service(service ? std::move(service) : platform::HotKeys::create())
{
    m_hotKeys.reserve(5);
    connect(m_service.get(), &platform::HotKeys::hotKeyPressed, this,
            [this](platform::HotKeys::Identifier identifier) { hotKeyEventHandler(identifier); });
    // Installs the shared activation listener on the first construction; later handlers find the
    // flag set and reuse it.
    followActivation();
}

HotKeyHandler::~HotKeyHandler()
{
    for (const HotKey &hotKey : std::as_const(m_hotKeys))
        m_service->unregisterHotKey(hotKey.hotKeyRef);
}

int HotKeyHandler::addHotKeyCode(quint32 keyCode, quint32 modifiers, quint32 hotKeyID, quint32,
                                 platform::CommandTarget *target, const QString &selector)
{
    HotKey hotKey;
    hotKey.keyID = {Signature, hotKeyID};
    hotKey.hotKeyCode = keyCode;
    hotKey.hotKeyModifiers = modifiers;
    hotKey.target = target;
    hotKey.selector = selector;
    // On failure nothing is recorded, so an earlier record under the same number stays as it was.
    const int status = m_service->registerHotKey(int(keyCode), modifiers, hotKey.keyID, &hotKey.hotKeyRef);
    if (status == platform::HotKeys::NoError)
        m_hotKeys.insert(hotKeyID, hotKey);
    return status;
}

int HotKeyHandler::removeHotKeyForHotKeyID(quint32 hotKeyID)
{
    int status = platform::HotKeys::NoError;
    // An unrecorded number yields NoError, and the remove below does nothing.
    if (const auto found = m_hotKeys.constFind(hotKeyID); found != m_hotKeys.cend())
        status = m_service->unregisterHotKey(found->hotKeyRef);
    m_hotKeys.remove(hotKeyID);
    return status;
}

const HotKeyHandler::HotKey *HotKeyHandler::hotKey(quint32 hotKeyID) const
{
    const auto found = m_hotKeys.constFind(hotKeyID);
    return found == m_hotKeys.cend() ? nullptr : &*found;
}

bool HotKeyHandler::processHotKey(quint32 hotKeyID)
{
    const HotKey *hotKey = this->hotKey(hotKeyID);
    if (!hotKey || hotKey->selector.isEmpty())
        return false;
    // Copied: the command may change the shortcuts.
    const QString selector = hotKey->selector;
    if (platform::CommandTarget *target = hotKey->target) {
        // A target that does not answer ends the press here; there is no fallback to the front
        // document window.
        if (!target->respondsToCommand(selector))
            return false;
        target->performCommand(selector, this);
        return true;
    }
    platform::WindowController *front = frontmostDocumentWindowController();
    if (!front || !front->respondsToCommand(selector))
        return false;
    front->performCommand(selector, this);
    return true;
}

int HotKeyHandler::hotKeyEventHandler(platform::HotKeys::Identifier identifier)
{
    // Presses registered under another signature are not this handler's and are reported as not
    // handled.
    if (identifier.signature != Signature)
        return platform::HotKeys::NotHandledError;
    return processHotKey(identifier.id) ? platform::HotKeys::NoError : platform::HotKeys::NotHandledError;
}

platform::WindowController *HotKeyHandler::frontmostDocumentWindowController()
{
    // The window last active first, then the shown windows never activated.
    QList<platform::DocumentWindow *> candidates;
    for (const QPointer<platform::DocumentWindow> &window : std::as_const(activationOrder())) {
        if (window)
            candidates << window.data();
    }
    // Shown windows that were never focused come next, in the application's top-level order; the
    // contains check keeps each window once.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<platform::DocumentWindow *>(widget);
        if (window && !candidates.contains(window))
            candidates << window;
    }
    for (platform::DocumentWindow *window : std::as_const(candidates)) {
        // A hidden or minimized window is skipped even when it was last active, so the next
        // candidate is tried.
        if (!window->isVisible() || window->isMinimized())
            continue;
        platform::WindowController *controller = window->controller();
        // Only a document's main window answers.
        if (controller && controller->inherits("orvane::MainWindowController"))
            return controller;
    }
    return nullptr;
}

} // namespace orvane
