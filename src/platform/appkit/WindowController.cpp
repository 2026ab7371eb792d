/*
 * Ties a document to its window. The window is created on first request, and its title, edited
 * mark and file path follow the document's signals. Menu commands such as save, revert, close and
 * miniaturize are dispatched by name through a command table. Every controller registers itself in
 * a process-wide list, so the controllers of a document, or of a widget through its
 * DocumentWindow, can be found. Closing asks the document first, and the window closes once the
 * document reports that it has closed.
 */
#include "WindowController.h"

#include "DocumentActions.h"
#include "DocumentWindow.h"
#include "MenuCommands.h"

#include "platform/documents/DocumentBase.h"

#include <QAction>
#include <QApplication>

namespace orvane::platform {

namespace {

QList<WindowController *> &allControllers()
{
    // Constructors add entries and destructors remove them, so the list holds only controllers
    // that are still alive.
    static QList<WindowController *> controllers;
    return controllers;
}

} // namespace

WindowController::WindowController(QObject *parent) : QObject(parent)
{
    allControllers().append(this);
    // Each document command ignores its sender and does nothing while no document is set.
    m_commands.add(QStringLiteral("saveDocument:"), [this](QObject *) {
        if (m_document)
            DocumentActions::save(*m_document, m_window);
    });
    m_commands.add(QStringLiteral("saveDocumentAs:"), [this](QObject *) {
        if (m_document)
            DocumentActions::saveAs(*m_document, m_window);
    });
    m_commands.add(QStringLiteral("saveDocumentTo:"), [this](QObject *) {
        if (m_document)
            DocumentActions::saveTo(*m_document, m_window);
    });
    m_commands.add(QStringLiteral("revertDocumentToSaved:"), [this](QObject *) {
        if (m_document)
            DocumentActions::revertToSaved(*m_document, m_window);
    });
    m_commands.add(QStringLiteral("performClose:"), [this](QObject *) { windowShouldClose(); });
    m_commands.add(QStringLiteral("performMiniaturize:"), [this](QObject *) {
        if (m_window)
            m_window->showMinimized();
    });
}

WindowController::~WindowController()
{
    allControllers().removeOne(this);
    // Cutting the document connections first means document signals no longer reach this
    // controller while it is torn down.
    for (const QMetaObject::Connection &connection : m_documentConnections)
        disconnect(connection);
    if (m_window) {
        m_window->detachController();
        delete m_window.data();
    }
}

QMainWindow *WindowController::window()
{
    // The loading flag stops recursion: a call to window() from windowWillLoad, makeWindow or
    // windowDidLoad returns the current value (still null before makeWindow returns) instead of
    // building a second window.
    if (m_window || m_loading)
        return m_window;
    m_loading = true;
    windowWillLoad();
    m_window = makeWindow();
    // The title is set before windowDidLoad, so that hook already sees the titled window.
    synchronizeWindowTitleWithDocumentName();
    windowDidLoad();
    m_loading = false;
    emit windowLoaded();
    return m_window;
}

DocumentWindow *WindowController::makeWindow()
{
    return new DocumentWindow(this);
}

void WindowController::setDocument(DocumentBase *document)
{
    // Setting the same document again keeps its existing connections.
    if (document == m_document)
        return;
    for (const QMetaObject::Connection &connection : m_documentConnections)
        disconnect(connection);
    m_documentConnections.clear();
    m_document = document;
    if (document) {
        // Name, edited-state and file changes all refresh the title; the closed signal closes the
        // window.
        m_documentConnections << connect(document, &DocumentBase::displayNameChanged, this,
                                         [this] { synchronizeWindowTitleWithDocumentName(); });
        m_documentConnections << connect(document, &DocumentBase::documentEditedChanged, this,
                                         [this] { synchronizeWindowTitleWithDocumentName(); });
        m_documentConnections << connect(document, &DocumentBase::fileUrlChanged, this,
                                         [this] { synchronizeWindowTitleWithDocumentName(); });
        m_documentConnections << connect(document, &DocumentBase::closed, this, [this] { documentDidClose(); });
    }
    // This also runs when the document is set to null, which clears the window's file path.
    synchronizeWindowTitleWithDocumentName();
}

QString WindowController::windowTitleForDocumentDisplayName(const QString &displayName) const
{
    return displayName;
}

void WindowController::synchronizeWindowTitleWithDocumentName()
{
    if (!m_window)
        return;
    if (!m_document) {
        m_window->setWindowFilePath(QString());
        return;
    }
    // "[*]" is where Qt shows the edited mark.
    QString title = windowTitleForDocumentDisplayName(m_document->displayName());
    // Example: the name "Notes [*]" becomes the title "Notes [**][*]". The name's own marker is
    // escaped and shown as text, and only the appended placeholder shows the edited mark.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[**]"));
    m_window->setWindowTitle(title + QStringLiteral("[*]"));
    m_window->setWindowModified(m_document->isDocumentEdited());
    // A document whose URL is not a local file gives an empty path.
    m_window->setWindowFilePath(m_document->fileUrl().toLocalFile());
}

void WindowController::showWindow()
{
    QMainWindow *w = window();
    if (!w)
        return;
    // A minimized window is restored before being raised and activated.
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
}

void WindowController::closeWindow()
{
    if (m_window)
        m_window->closeWithoutAsking();
}

void WindowController::windowShouldClose()
{
    if (!m_document) {
        closeWindow();
        return;
    }
    // canClose may answer later. The guarded pointer makes the callback do nothing if the document
    // was destroyed in the meantime.
    QPointer<DocumentBase> document = m_document;
    document->canClose([document](bool shouldClose) {
        // The window is not closed here: the document's closed signal reaches documentDidClose.
        if (shouldClose && document)
            document->close();
    });
}

void WindowController::documentDidClose()
{
    closeWindow();
}

WindowController *WindowController::controllerForWidget(const QWidget *widget)
{
    // The walk goes up the parent chain, and the first DocumentWindow found decides the answer.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const auto *window = qobject_cast<const DocumentWindow *>(w))
            return window->controller();
    }
    return nullptr;
}

QList<WindowController *> WindowController::controllersForDocument(const DocumentBase *document)
{
    QList<WindowController *> found;
    if (!document)
        return found;
    // std::as_const avoids detaching the shared static list.
    for (WindowController *controller : std::as_const(allControllers())) {
        if (controller->document() == document)
            found << controller;
    }
    return found;
}

bool WindowController::respondsToCommand(const QString &command) const
{
    return m_commands.contains(command);
}

bool WindowController::validateUserInterfaceItem(QAction *item)
{
    const QString command = MenuCommands::command(item);
    if (command == QLatin1String("revertDocumentToSaved:"))
        return m_document && !m_document->isDraft() && m_document->isDocumentEdited();
    // The prefix covers saveDocument:, saveDocumentAs: and saveDocumentTo:.
    if (command.startsWith(QLatin1String("saveDocument")))
        return m_document != nullptr;
    if (command == QLatin1String("performMiniaturize:"))
        return m_window && !m_window->isMinimized();
    // Any other command is enabled.
    return true;
}

void WindowController::performCommand(const QString &command, QObject *sender)
{
    m_commands.perform(command, sender);
}

} // namespace orvane::platform
