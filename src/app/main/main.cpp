// Orvane's program entry: hands the files of a second start to the running
// program, or starts the application with them.
#include "app/controller/AppController.h"
#include "app/controller/InstanceChannel.h"
#include "platform/foundation/Localization.h"
#include "window/MainWindowController.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setApplicationDisplayName(orvane::platform::localized(QStringLiteral("ApplicationName")));
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("orvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/orvane.svg")));
    // Written into every saved package as the application that wrote it.
    app.setProperty("bundleIdentifier", QStringLiteral("com.quillfen.orvane"));

    // Every argument Qt did not take is a file to open.
    const QStringList files = QApplication::arguments().mid(1);
    const QString socket = orvane::InstanceChannel::defaultSocketPath();
    if (orvane::InstanceChannel::handOver(socket, files))
        return 0;
    orvane::InstanceChannel channel;
    channel.listen(socket);

    orvane::AppController controller;
    orvane::MainWindowController::install();
    QObject::connect(&channel, &orvane::InstanceChannel::openRequested, &controller,
                     &orvane::AppController::applicationShouldHandleReopen);
    controller.launch(files);
    return app.exec();
}
