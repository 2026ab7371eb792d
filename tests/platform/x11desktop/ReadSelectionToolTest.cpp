// orvane-read-selection against a real X server and a private session bus: it
// reads the selection this test owns (or the clipboard) and hands it to the
// program's entry point; with nothing selected it hands nothing and says so.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include "platform/desktop/SessionBus.h"
#include "support/TestSupport.h"
#include "support/NotificationTestSupport.h"

using namespace orvane::platform;
using namespace orvane::test;

#ifdef ORVANE_READ_SELECTION_TOOL

namespace {

/// Runs the tool on `bus`, serving the selection meanwhile; its exit code.
int runTool(const PrivateBus &bus, const QStringList &arguments, QString *errors = nullptr)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(ORVANE_READ_SELECTION_TOOL), arguments);
    if (!tool.waitForStarted(5000))
        return -1;
    // The tool asks this process for the selection: the event loop must run.
    QElapsedTimer timer;
    timer.start();
    while (tool.state() != QProcess::NotRunning && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        tool.waitForFinished(5);
    }
    if (errors)
        *errors = QString::fromUtf8(tool.readAllStandardError());
    return tool.state() == QProcess::NotRunning && tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -2;
}

} // namespace

TEST(ReadSelectionTool, handsTheSelectionOrTheClipboardToTheRunningProgram)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    SessionBus entry(bus.connect(QStringLiteral("program")));
    ASSERT_TRUE(entry.registerOnBus());
    QSignalSpy speak(&entry, &SessionBus::speakSelectedTextRequested);
    QClipboard *clipboard = QGuiApplication::clipboard();

    clipboard->setText(QString::fromUtf16(u"Selected elsewhere: Grüße.\u0007"), QClipboard::Selection);
    clipboard->setText(QStringLiteral("From the clipboard."), QClipboard::Clipboard);
    ASSERT_EQ(runTool(bus, {}), 0);
    ASSERT_TRUE(runUntil([&] { return speak.size() == 1; }));
    EXPECT_EQ(speak[0][0].toString(), QString::fromUtf16(u"Selected elsewhere: Grüße. "));

    ASSERT_EQ(runTool(bus, {QStringLiteral("--clipboard")}), 0);
    ASSERT_TRUE(runUntil([&] { return speak.size() == 2; }));
    EXPECT_EQ(speak[1][0].toString(), QStringLiteral("From the clipboard."));

    clipboard->clear(QClipboard::Selection);
    QString errors;
    EXPECT_EQ(runTool(bus, {}, &errors), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("Nothing is selected."))) << qPrintable(errors);
    QCoreApplication::processEvents();
    EXPECT_EQ(speak.size(), 2);
}

#endif
