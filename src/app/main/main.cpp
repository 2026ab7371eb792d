// Orvane's program entry.
#include <QApplication>
#include <QMainWindow>

#include "platform/appkit/TextView.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/TextStorage.h"
#include "platform/foundation/UndoManager.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    // Written into every saved package as the application that wrote it.
    app.setProperty("bundleIdentifier", QStringLiteral("com.quillfen.orvane"));

    // Until the document window exists, the window shows the editor view over an
    // empty text.
    orvane::platform::TextStorage storage;
    orvane::platform::UndoManager undoManager;

    QMainWindow window;
    window.setWindowTitle(orvane::platform::localized(QStringLiteral("ApplicationName")));
    auto *textView = new orvane::platform::TextView;
    textView->setTextStorage(&storage);
    textView->setUndoManager(&undoManager);
    window.setCentralWidget(textView);
    window.resize(900, 640);
    window.show();
    textView->setFocus();
    return app.exec(); // the window, and with it the view, goes before the storage
}
