/*
 * Holds both shared panels and their current clients in one function-local static created on first
 * use. Each getter makes its dialog lazily and forwards the user's font or colour changes to the
 * handler only while a client is set and still alive. The setters and show functions block the
 * dialog's signals, so programmatic changes reach no handler. Both dialogs are deleted later once
 * the application is about to quit.
 */
#include "SharedPanels.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFontDialog>
#include <QPointer>
#include <QSignalBlocker>

namespace orvane::platform {

namespace {

struct Panels {
    QPointer<QFontDialog> font;
    QPointer<QColorDialog> color;
    // Guarded pointers: a destroyed client reads as null, which stops forwarding even though its
    // handler is still stored.
    QPointer<QObject> fontClient;
    QPointer<QObject> colorClient;
    SharedPanels::FontHandler fontHandler;
    SharedPanels::ColorHandler colorHandler;
};

Panels &panels()
{
    static Panels instance;
    return instance;
}

void deleteWithApplication(QWidget *panel)
{
    // Without an application object no deletion is hooked up here.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, panel, &QObject::deleteLater);
}

void present(QWidget *panel)
{
    // Raising and activating as well means an already open panel is brought to the front.
    panel->show();
    panel->raise();
    panel->activateWindow();
}

} // namespace

QFontDialog *SharedPanels::fontDialog()
{
    Panels &p = panels();
    // Null both before the first call and after the quit-time deletion has run; in either case a
    // new dialog is built.
    if (!p.font) {
        p.font = new QFontDialog;
        p.font->setOption(QFontDialog::NoButtons);
        p.font->setOption(QFontDialog::DontUseNativeDialog);
        p.font->setModal(false);
        p.font->setWindowTitle(QFontDialog::tr("Fonts"));
        // Turning this off keeps the panel from counting as a window whose closing could quit the
        // application.
        p.font->setAttribute(Qt::WA_QuitOnClose, false);
        // The lambda reads the client and handler at the moment of each change, so a client set
        // after creation is honoured.
        QObject::connect(p.font, &QFontDialog::currentFontChanged, [](const QFont &font) {
            Panels &state = panels();
            if (state.fontClient && state.fontHandler)
                state.fontHandler(font);
        });
        deleteWithApplication(p.font);
    }
    return p.font;
}

QColorDialog *SharedPanels::colorDialog()
{
    Panels &p = panels();
    if (!p.color) {
        p.color = new QColorDialog;
        p.color->setOption(QColorDialog::NoButtons);
        p.color->setOption(QColorDialog::DontUseNativeDialog);
        // The alpha channel is shown, so colours passed to the handler can carry transparency.
        p.color->setOption(QColorDialog::ShowAlphaChannel);
        p.color->setModal(false);
        p.color->setWindowTitle(QColorDialog::tr("Colors"));
        p.color->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(p.color, &QColorDialog::currentColorChanged, [](const QColor &color) {
            Panels &state = panels();
            if (state.colorClient && state.colorHandler)
                state.colorHandler(color);
        });
        deleteWithApplication(p.color);
    }
    return p.color;
}

void SharedPanels::setFontPanelClient(QObject *client, FontHandler handler)
{
    Panels &p = panels();
    p.fontClient = client;
    // A null client also drops the handler, so no stale handler is left behind.
    p.fontHandler = client ? std::move(handler) : FontHandler();
}

void SharedPanels::clearFontPanelClient(QObject *client)
{
    Panels &p = panels();
    // Only the current client can clear itself; a client replaced earlier that clears late leaves
    // the new client in place.
    if (p.fontClient == client) {
        p.fontClient = nullptr;
        p.fontHandler = {};
    }
}

QObject *SharedPanels::fontPanelClient()
{
    return panels().fontClient;
}

void SharedPanels::setPanelFont(const QFont &font)
{
    QFontDialog *dialog = fontDialog();
    // The blocker suppresses currentFontChanged for this change only and unblocks when it goes out
    // of scope.
    const QSignalBlocker blocker(dialog);
    dialog->setCurrentFont(font);
}

void SharedPanels::showFontPanel(const QFont &font)
{
    setPanelFont(font);
    present(fontDialog());
}

void SharedPanels::setColorPanelClient(QObject *client, ColorHandler handler)
{
    Panels &p = panels();
    p.colorClient = client;
    p.colorHandler = client ? std::move(handler) : ColorHandler();
}

void SharedPanels::clearColorPanelClient(QObject *client)
{
    Panels &p = panels();
    if (p.colorClient == client) {
        p.colorClient = nullptr;
        p.colorHandler = {};
    }
}

QObject *SharedPanels::colorPanelClient()
{
    return panels().colorClient;
}

void SharedPanels::setPanelColor(const QColor &color)
{
    QColorDialog *dialog = colorDialog();
    // Blocked in the same way, so currentColorChanged never reaches the colour client.
    const QSignalBlocker blocker(dialog);
    dialog->setCurrentColor(color);
}

void SharedPanels::showColorPanel(const QColor &color)
{
    setPanelColor(color);
    present(colorDialog());
}

} // namespace orvane::platform
