// The hand-over of files from a second start: only well-formed messages of the
// same user, absolute paths, a stale socket replaced, a live one kept.
#include "app/controller/InstanceChannel.h"
#include "window/support/AppTestEnvironment.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace orvane {
namespace {

using test::AppTestEnvironment;

// Each test gets a fresh temporary directory, and the socket lives inside it, so tests never meet
// each other's listeners or a running program's.
class InstanceChannelTest : public ::testing::Test {
protected:
    QString socketPath() const { return m_folder.filePath(QStringLiteral("instance")); }

    /// Hands over from another thread (a second program), so that this one's event loop can answer.
    bool handOverInBackground(const QStringList &paths)
    {
        // The listener answers only through this thread's event loop, so handOver runs on its own
        // thread while waitFor keeps the loop turning. finished is atomic because the main thread
        // polls it while the worker writes it. ok is read only after join, so a plain bool is
        // enough.
        std::atomic<bool> finished{false};
        bool ok = false;
        std::thread second([&] {
            ok = InstanceChannel::handOver(socketPath(), paths, 3000);
            finished = true;
        });
        AppTestEnvironment::waitFor([&] { return finished.load(); });
        second.join();
        return ok;
    }

    QTemporaryDir m_folder;
};

TEST_F(InstanceChannelTest, FilesOfASecondStartArriveAsAbsolutePaths)
{
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(socketPath()));
    QSignalSpy requests(&channel, &InstanceChannel::openRequested);
    EXPECT_TRUE(handOverInBackground({QStringLiteral("relative/file.orvane"), QStringLiteral("/abs/other.penlark")}));
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return requests.count() == 1; }));
    // The first element is the argument list of the first emission, and its first argument is the
    // list of paths.
    const QStringList paths = requests.first().first().toStringList();
    ASSERT_EQ(paths.size(), 2);
    // The relative name arrives resolved against this process's current directory, while the
    // absolute one passes through unchanged.
    EXPECT_EQ(paths[0], QDir::current().absoluteFilePath(QStringLiteral("relative/file.orvane")));
    EXPECT_EQ(paths[1], QStringLiteral("/abs/other.penlark"));

    // An empty list still counts as a successful hand-over and still emits openRequested, with an
    // empty list as its argument.
    EXPECT_TRUE(handOverInBackground({}));
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return requests.count() == 2; }));
    EXPECT_TRUE(requests.last().first().toStringList().isEmpty()) << "a start without files only comes forward";
}

TEST_F(InstanceChannelTest, ASecondListenerGivesWayAndAStaleSocketIsReplaced)
{
    {
        // Both channels live only in this block, so the path is free again once it ends.
        InstanceChannel first;
        ASSERT_TRUE(first.listen(socketPath()));
        InstanceChannel second;
        EXPECT_FALSE(second.listen(socketPath())) << "another program answers there";
    }
    // A socket file left behind by a program that is gone.
    {
        // This server is closed and destroyed before the channel below listens, so nothing answers
        // at the path when the channel takes it.
        QLocalServer stale;
        ASSERT_TRUE(stale.listen(socketPath()));
        stale.close();
    }
    InstanceChannel channel;
    EXPECT_TRUE(channel.listen(socketPath()));
    // With no listener at the path, handOver reports failure within its 200 ms limit.
    EXPECT_FALSE(InstanceChannel::handOver(m_folder.filePath(QStringLiteral("nobody")), {}, 200));
}

TEST_F(InstanceChannelTest, MalformedMessagesAreRefused)
{
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(socketPath()));
    QSignalSpy requests(&channel, &InstanceChannel::openRequested);
    // Each message is a 4-byte big-endian length followed by the body. declaredLength is passed
    // separately, so a header can claim more than is sent. After writing, the helper gives the
    // server up to 300 ms to drop the connection, and carries on either way.
    auto send = [&](const QByteArray &body, quint32 declaredLength) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        QByteArray message(4, '\0');
        qToBigEndian<quint32>(declaredLength, message.data());
        socket.write(message + body);
        socket.flush();
        AppTestEnvironment::waitFor([&] { return socket.state() != QLocalSocket::ConnectedState; }, 300);
    };
    // The declared lengths match the bodies' byte counts, for example 15 for ["file.orvane"],
    // except in the last row. There, a 2-byte body declares one byte over MaximumMessageSize, so
    // only the header can be refused.
    const struct {
        const char *name;
        QByteArray body;
        quint32 length;
    } rows[] = {
        {"not JSON", "{{{", 3},
        {"not an array", R"({"a":1})", 7},
        {"a relative path", R"(["file.orvane"])", 15},
        {"a number", "[1]", 3},
        {"longer than the limit", "[]", quint32(InstanceChannel::MaximumMessageSize + 1)},
    };
    for (const auto &row : rows)
        send(row.body, row.length);
    // The condition is never true, so this only turns the event loop for 100 ms and lets any late
    // emission arrive before the count is checked.
    AppTestEnvironment::waitFor([] { return false; }, 100);
    EXPECT_EQ(requests.count(), 0);
}

} // namespace
} // namespace orvane
