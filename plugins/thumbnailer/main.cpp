// orvane-thumbnailer: thumbnails of Orvane documents for the desktop.
#include "thumbnailer/ThumbnailerCommand.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    // Drawing needs fonts, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList arguments = QGuiApplication::arguments();
    arguments.removeFirst();
    return orvane::plugins::ThumbnailerCommand::run(arguments);
}
