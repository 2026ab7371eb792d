// Orvane's program entry.
#include <QApplication>
#include <QMainWindow>

#include "platform/foundation/Localization.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setOrganizationDomain(QStringLiteral("orvane.org"));

    QMainWindow window;
    window.setWindowTitle(orvane::platform::localized(QStringLiteral("ApplicationName")));
    window.resize(900, 640);
    window.show();
    return app.exec();
}
