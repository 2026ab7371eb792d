#pragma once
// The application's one font panel and one colour panel: a non-modal QFontDialog
// and a non-modal QColorDialog without buttons, made on first use and kept until
// the application quits. One client at a time receives the user's changes; a new
// client replaces the previous one (as the responder chain of a shared panel
// would). Programmatic changes through showFontPanel / showColorPanel or the
// setters below reach no client.
#include <QColor>
#include <QFont>
#include <QObject>

#include <functional>

class QColorDialog;
class QFontDialog;

namespace orvane::platform {

class SharedPanels {
public:
    using FontHandler = std::function<void(const QFont &font)>;
    using ColorHandler = std::function<void(const QColor &color)>;

    static QFontDialog *fontDialog();
    static QColorDialog *colorDialog();

    /// Makes `client` the receiver of the font panel's changes. The client is
    /// forgotten when it is destroyed.
    static void setFontPanelClient(QObject *client, FontHandler handler);
    /// Forgets `client` when it is the current one.
    static void clearFontPanelClient(QObject *client);
    static QObject *fontPanelClient();
    /// Sets the panel's font without telling the client.
    static void setPanelFont(const QFont &font);
    /// Sets the font, shows the panel and brings it to the front as key window.
    static void showFontPanel(const QFont &font);

    static void setColorPanelClient(QObject *client, ColorHandler handler);
    static void clearColorPanelClient(QObject *client);
    static QObject *colorPanelClient();
    static void setPanelColor(const QColor &color);
    static void showColorPanel(const QColor &color);
};

} // namespace orvane::platform
