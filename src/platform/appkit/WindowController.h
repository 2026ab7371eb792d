#pragma once
// The controller of one top-level window, usually a document's. It makes the
// window on first use (windowWillLoad, makeWindow, windowDidLoad), keeps the
// window's title and edited mark in step with its document, and lets the
// document framework decide when the window closes: a click on the window's
// close button asks the document whether it may close (the close prompt), and
// the window goes when the document closes.
//
// It answers the document commands of the menus (save, save as, save a copy,
// revert, close, minimise); subclasses add their own commands and call the base
// for the rest. Main thread only.
#include "CommandTarget.h"
#include "DocumentWindow.h"

#include "platform/documents/DocumentBase.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QMainWindow;

namespace orvane::platform {

class WindowController : public QObject, public CommandTarget {
    Q_OBJECT
public:
    explicit WindowController(QObject *parent = nullptr);
    /// Deletes the window.
    ~WindowController() override;

    /// The window, made on first use.
    QMainWindow *window();
    bool isWindowLoaded() const { return m_window != nullptr; }

    DocumentBase *document() const { return m_document; }
    /// Follows `document` (not owned): its name and edited state show in the title,
    /// and the window closes when it closes.
    virtual void setDocument(DocumentBase *document);

    /// The title for a document's display name; the base returns the name.
    virtual QString windowTitleForDocumentDisplayName(const QString &displayName) const;
    /// Sets the window's title from the document's name, with the edited mark.
    void synchronizeWindowTitleWithDocumentName();

    /// Makes the window if needed, shows it, brings it to the front and activates it.
    Q_INVOKABLE void showWindow();
    /// Closes the window without asking anyone.
    void closeWindow();

    /// The controller of the window that holds `widget`; null when none.
    static WindowController *controllerForWidget(const QWidget *widget);
    /// The controllers of `document`'s windows.
    static QList<WindowController *> controllersForDocument(const DocumentBase *document);

    // CommandTarget: saveDocument:, saveDocumentAs:, saveDocumentTo:,
    // revertDocumentToSaved:, performClose:, performMiniaturize:.
    bool respondsToCommand(const QString &command) const override;
    bool validateUserInterfaceItem(QAction *item) override;
    void performCommand(const QString &command, QObject *sender) override;

    // Window events (DocumentWindow reports them).
    /// The user asked to close the window: the document decides; without a
    /// document the window closes.
    virtual void windowShouldClose();
    virtual void windowWillClose() {}
    virtual void windowDidBecomeKey() {}
    virtual void windowDidResignKey() {}
    virtual void windowDidResize() {}

signals:
    /// The window was made and set up (after windowDidLoad).
    void windowLoaded();

protected:
    virtual void windowWillLoad() {}
    /// Makes the window; the base makes an empty DocumentWindow.
    virtual DocumentWindow *makeWindow();
    virtual void windowDidLoad() {}
    /// The table of this controller's commands; subclasses add to it.
    CommandTable &commands() { return m_commands; }

private:
    void documentDidClose();

    QPointer<DocumentBase> m_document;
    QPointer<DocumentWindow> m_window;
    QList<QMetaObject::Connection> m_documentConnections;
    CommandTable m_commands;
    bool m_loading = false;
};

} // namespace orvane::platform
