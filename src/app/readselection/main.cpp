// orvane-read-selection: reads the text selected in another program (the X11
// primary selection, or with --clipboard the clipboard) and hands it to the
// running Orvane's selection reader over the session bus. When Orvane does not
// run, it is started (as a start by this service) and given the text once its
// name appears on the bus. Text longer than Orvane takes is cut, and the user
// is told.
#include "platform/desktop/SessionBus.h"
#include "platform/foundation/Localization.h"

#include <QClipboard>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace {

using orvane::platform::SessionBus;
using orvane::platform::localized;

/// How long a starting Orvane may take to appear on the bus.
constexpr int StartTimeoutMs = 20000;

void say(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

/// Orvane beside this program, else the one on the search path.
QString orvaneProgram()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/orvane");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("orvane"));
}

bool orvaneIsOnBus(const QDBusConnection &bus)
{
    return bus.interface()->isServiceRegistered(SessionBus::ServiceName).value();
}

/// Starts Orvane as a start by the Services entry and waits for its name.
bool startOrvane(const QDBusConnection &bus)
{
    const QString program = orvaneProgram();
    if (program.isEmpty() || !QProcess::startDetached(program, {QStringLiteral("--launched-as-service")}))
        return false;
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (orvaneIsOnBus(bus))
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-read-selection"));
    QCommandLineParser parser;
    parser.setApplicationDescription(localized(QStringLiteral("ReadSelectionDescription")));
    parser.addHelpOption();
    const QCommandLineOption clipboardOption(QStringLiteral("clipboard"),
                                             localized(QStringLiteral("ReadSelectionClipboardOption")));
    parser.addOption(clipboardOption);
    parser.process(app);

    QClipboard *clipboard = QGuiApplication::clipboard();
    const QClipboard::Mode mode = !parser.isSet(clipboardOption) && clipboard->supportsSelection()
                                      ? QClipboard::Selection
                                      : QClipboard::Clipboard;
    QString text = clipboard->text(mode);
    if (text.isEmpty()) {
        say(localized(QStringLiteral("ReadSelectionNothingSelected")));
        return 1;
    }
    // A huge selection is cut here already: the bus limits the size of a message.
    const qsizetype selectedLength = text.size();
    if (text.size() > SessionBus::MaximumTextLength) {
        qsizetype length = SessionBus::MaximumTextLength;
        if (text[length - 1].isHighSurrogate())
            --length;
        text.truncate(length);
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        say(localized(QStringLiteral("ReadSelectionNoSessionBus")));
        return 1;
    }
    if (!orvaneIsOnBus(bus) && !startOrvane(bus)) {
        say(localized(QStringLiteral("ReadSelectionCannotStart")));
        return 1;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(SessionBus::ServiceName, SessionBus::ObjectPath,
                                                       SessionBus::InterfaceName, QStringLiteral("SpeakSelectedText"));
    call << text;
    const QDBusReply<uint> reply = bus.call(call, QDBus::Block, StartTimeoutMs);
    if (!reply.isValid()) {
        say(localized(QStringLiteral("ReadSelectionCallFailed")).arg(reply.error().message()));
        return 1;
    }
    if (qsizetype(reply.value()) < selectedLength)
        say(localized(QStringLiteral("ReadSelectionTextWasCut")).arg(selectedLength).arg(reply.value()));
    return 0;
}
