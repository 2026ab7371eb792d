// The program's session-bus entry points over a private bus: a call hands the
// cleaned text on after answering, and text from outside is cut and cleaned of
// characters the text system would take for something else.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSignalSpy>

#include "platform/desktop/SessionBus.h"
#include "support/TestSupport.h"
#include "support/NotificationTestSupport.h"

using namespace orvane::platform;
using namespace orvane::test;

namespace {

/// Calls `method` with `text` from `client` and waits for the answer.
QDBusPendingReply<uint> callAndWait(QDBusConnection &client, const QString &method, const QString &text)
{
    // The call goes to the entry point's own service name, path and interface. The method name is
    // the only part that varies between callers.
    QDBusMessage call =
        QDBusMessage::createMethodCall(SessionBus::ServiceName, SessionBus::ObjectPath, SessionBus::InterfaceName, method);
    call << text;
    QDBusPendingReply<uint> reply = client.asyncCall(call, 5000);
    // The entry object answers from this same process, so the reply can only finish once the event
    // loop has run. runUntil pumps the loop until it has.
    runUntil([&] { return reply.isFinished(); });
    return reply;
}

} // namespace

TEST(SessionBus, cleanedTextKeepsTextAndDefusesWhatTheTextSystemWouldMisread)
{
    // One character outside the basic plane, stored as two UTF-16 units.
    const QString pair = QString::fromUtf16(u"\U0001F600");
    struct Row {
        const char *name;
        QString input;
        QString expected;
    };
    // In the NUL row, the length of 11 is given because the literal holds a NUL unit that would
    // otherwise end the string early. Each control unit becomes one space, so the output is also
    // 11 units long.
    const Row rows[] = {
        {"nominal: plain text stays", QStringLiteral("Hello, world.\tTab\nLine"), QStringLiteral("Hello, world.\tTab\nLine")},
        {"nominal: empty stays empty", QString(), QString()},
        {"robustness: CR LF and CR become LF", QStringLiteral("a\r\nb\rc"), QStringLiteral("a\nb\nc")},
        {"robustness: NUL, SOH, ESC, DEL and C1 become spaces", QString::fromUtf16(u"a\u0000b\u0001c\u001bd\u007fe\u0085f", 11),
         QStringLiteral("a b c d e f")},
        {"robustness: an attachment character is no tag", QString::fromUtf16(u"x\uFFFCy"), QString::fromUtf16(u"x\uFFFDy")},
        {"robustness: lone surrogates are replaced, pairs kept",
         QString(QChar(0xD800)) + QStringLiteral("a") + QString(QChar(0xDC00)) + pair,
         QString(QChar::ReplacementCharacter) + QStringLiteral("a") + QString(QChar::ReplacementCharacter) + pair},
        {"nominal: other scripts stay", QString::fromUtf16(u"Grüße, привет, 你好"), QString::fromUtf16(u"Grüße, привет, 你好")},
    };
    for (const Row &row : rows) {
        qsizetype taken = -1;
        EXPECT_EQ(SessionBus::cleanedText(row.input, &taken), row.expected) << row.name;
        // taken counts input units consumed, not output length. For "a\r\nb\rc", 6 units go in, 5
        // come out ("a\nb\nc"), and taken is still 6.
        EXPECT_EQ(taken, row.input.size()) << row.name;
    }
}

// The text is a, b, c, the two halves of the pair, then d. A limit of 4 would end after the first
// half, so the cut backs up to 3 and taken is 3. A limit of 5 keeps the whole pair.
TEST(SessionBus, cleanedTextCutsAtTheLimitButNeverInsideAPair)
{
    qsizetype taken = 0;
    EXPECT_EQ(SessionBus::cleanedText(QStringLiteral("abcdef"), &taken, 4), QStringLiteral("abcd"));
    EXPECT_EQ(taken, 4);
    // The limit falls between the two halves of a pair: the pair goes whole.
    const QString text = QStringLiteral("abc") + QString::fromUtf16(u"\U0001F600") + QStringLiteral("d");
    EXPECT_EQ(SessionBus::cleanedText(text, &taken, 4), QStringLiteral("abc"));
    EXPECT_EQ(taken, 3);
    EXPECT_EQ(SessionBus::cleanedText(text, &taken, 5), text.left(5));
    EXPECT_EQ(taken, 5);
}

TEST(SessionBus, aCallIsAnsweredThenHandsTheCleanedTextOn)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    SessionBus entry(bus.connect(QStringLiteral("program")));
    // registerOnBus claims the service name. A second connection asking for the same name is
    // refused.
    ASSERT_TRUE(entry.registerOnBus());
    SessionBus second(bus.connect(QStringLiteral("second")));
    EXPECT_FALSE(second.registerOnBus()) << "one program holds the name";

    QSignalSpy speak(&entry, &SessionBus::speakSelectedTextRequested);
    QSignalSpy make(&entry, &SessionBus::makeUntitledDocumentRequested);
    QDBusConnection client = bus.connect(QStringLiteral("client"));

    QDBusPendingReply<uint> reply =
        callAndWait(client, QStringLiteral("SpeakSelectedText"), QString::fromUtf16(u"Read\u0001 this\r\n"));
    ASSERT_TRUE(reply.isValid()) << qPrintable(reply.error().message());
    EXPECT_EQ(reply.value(), 12u) << "every character sent was taken";
    // The signal is waited for on its own because the reply is sent first and the text is handed
    // on afterwards.
    ASSERT_TRUE(runUntil([&] { return speak.size() == 1; }));
    EXPECT_EQ(speak[0][0].toString(), QStringLiteral("Read  this\n"));

    reply = callAndWait(client, QStringLiteral("MakeUntitledDocumentWithText"), QStringLiteral("New"));
    ASSERT_TRUE(reply.isValid());
    ASSERT_TRUE(runUntil([&] { return make.size() == 1; }));
    EXPECT_EQ(make[0][0].toString(), QStringLiteral("New"));
    // The speak count is unchanged, so the second method emitted only its own signal.
    EXPECT_EQ(speak.size(), 1);

    // Only the program's own methods are there.
    QDBusMessage other = QDBusMessage::createMethodCall(SessionBus::ServiceName, SessionBus::ObjectPath,
                                                        SessionBus::InterfaceName, QStringLiteral("deleteLater"));
    // deleteLater is a public slot of every QObject. The error reply shows that a name outside the
    // program's own methods is refused rather than run.
    QDBusPendingReply<> refused = client.asyncCall(other, 5000);
    runUntil([&] { return refused.isFinished(); });
    EXPECT_TRUE(refused.isError());
}

// A text 100 units over the limit is cut to exactly MaximumTextLength. The reply reports that
// count, so the caller can tell how much was dropped.
TEST(SessionBus, aTextLongerThanTheLimitIsCutAndTheAnswerSaysSo)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    SessionBus entry(bus.connect(QStringLiteral("program")));
    ASSERT_TRUE(entry.registerOnBus());
    QSignalSpy speak(&entry, &SessionBus::speakSelectedTextRequested);
    QDBusConnection client = bus.connect(QStringLiteral("client"));

    const QString text(SessionBus::MaximumTextLength + 100, QLatin1Char('a'));
    const QDBusPendingReply<uint> reply = callAndWait(client, QStringLiteral("SpeakSelectedText"), text);
    ASSERT_TRUE(reply.isValid());
    // The reply carries a uint, so it is widened to qsizetype before being compared with the
    // limit.
    EXPECT_EQ(qsizetype(reply.value()), SessionBus::MaximumTextLength);
    ASSERT_TRUE(runUntil([&] { return speak.size() == 1; }));
    EXPECT_EQ(speak[0][0].toString().size(), SessionBus::MaximumTextLength);
}
