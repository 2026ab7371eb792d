// Text from other programs on a real AppController: through the session-bus
// entry points on a private bus into the selection reader (one window, reading
// at once, outside the document list) and into new untitled documents; the
// reader's switch to editing and its closing.
#include "window/support/AppTestEnvironment.h"

#include "app/selectionreader/ScriptableApplication.h"
#include "app/selectionreader/SelectionReaderManager.h"
#include "document/DocumentController.h"
#include "platform/appkit/DocumentWindow.h"
#include "platform/desktop/SessionBus.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UndoManager.h"
#include "support/NotificationTestSupport.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"
#include "window/WindowReadingController.h"

#include <QApplication>
#include <QMessageBox>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::SessionBus;
using test::AppTestEnvironment;
using test::PrivateBus;

// The constructor starts the app with no documents and points the app's displayAndReadAloudText
// hook at the shared manager. The destructor closes any reader still held, because the manager is
// shared across tests and would otherwise hand the next test this test's reader.
class SelectionReaderTest : public ::testing::Test {
protected:
    SelectionReaderTest()
    {
        env.startWithoutDocuments();
        env.app().hooks().displayAndReadAloudText = [](const QString &text) {
            SelectionReaderManager::sharedManager()->displayAndReadAloudText(text);
        };
    }
    ~SelectionReaderTest() override
    {
        if (Document *reader = manager()->selectionReaderDocument())
            reader->close();
    }

    static SelectionReaderManager *manager() { return SelectionReaderManager::sharedManager(); }
    // This returns null until a reader document exists, so it can serve as a condition for
    // waitFor.
    static MainWindowController *readerWindow()
    {
        Document *reader = manager()->selectionReaderDocument();
        return reader ? AppTestEnvironment::controllerOf(*reader) : nullptr;
    }
    static int visibleDocumentWindows()
    {
        int count = 0;
        // Each visible top-level widget that is a DocumentWindow adds one, because the bool
        // converts to 0 or 1.
        for (QWidget *widget : QApplication::topLevelWidgets())
            count += qobject_cast<platform::DocumentWindow *>(widget) && widget->isVisible();
        return count;
    }
    bool listed(const Document *document)
    {
        // Membership is decided by comparing pointers against the document controller's list.
        for (const auto &listedDocument : env.app().documentController()->documents()) {
            if (listedDocument.get() == document)
                return true;
        }
        return false;
    }

    AppTestEnvironment env;
};

TEST_F(SelectionReaderTest, ACallOverTheSessionBusOpensTheReaderWithTheTextAndReadsIt)
{
    // The private bus keeps the test off the user's session bus. The "program" connection
    // registers the entry point, and the separate "client" connection makes the call, so the call
    // really travels over the bus.
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    SessionBus entry(bus.connect(QStringLiteral("program")));
    ASSERT_TRUE(entry.registerOnBus());
    // The entry point only emits a signal, and this connection carries it on to the app.
    QObject::connect(&entry, &SessionBus::speakSelectedTextRequested, &env.app(),
                     &AppController::speakSelectedTextService);
    QDBusConnection client = bus.connect(QStringLiteral("client"));

    // Outside text: a control character, a stray attachment character, a lone
    // surrogate (the bus itself carries no NUL).
    const QString sent = QStringLiteral("Read this aloud.") + QChar(1) + QChar(0xFFFC) + QChar(0xD800) +
                         QStringLiteral(" Then this.");
    QDBusMessage call = QDBusMessage::createMethodCall(SessionBus::ServiceName, SessionBus::ObjectPath,
                                                       SessionBus::InterfaceName, QStringLiteral("SpeakSelectedText"));
    call << sent;
    // The call is asynchronous because the entry point is served by this same thread's event loop;
    // a blocking call would wait on itself until the 5000 ms timeout.
    QDBusPendingReply<uint> reply = client.asyncCall(call, 5000);
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return reply.isFinished() && readerWindow(); }));
    ASSERT_TRUE(reply.isValid()) << qPrintable(reply.error().message());
    // The reply carries the length of the sent text, 16 + 3 + 11 = 30 UTF-16 units here.
    EXPECT_EQ(qsizetype(reply.value()), sent.size());

    Document *reader = manager()->selectionReaderDocument();
    // The bus itself turns the lone surrogate into something valid; the control
    // character and the attachment character are ours to defuse.
    const QString shown = reader->textStorage().string();
    // Exactly one space stands between "aloud." and the replacement character, where the control
    // character and the attachment character were sent.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Read this aloud. \uFFFD"))) << qPrintable(shown);
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" Then this.")));
    EXPECT_FALSE(shown.contains(QChar(0xFFFC)));
    EXPECT_FALSE(shown.contains(QChar(1)));
    EXPECT_FALSE(listed(reader)) << "the reader stays out of the document list";
    // The reader opens read-only and unchanged.
    EXPECT_FALSE(reader->isEditing());
    EXPECT_FALSE(reader->isDocumentEdited());
    MainWindowController *window = readerWindow();
    EXPECT_TRUE(window->window()->isVisible());
    EXPECT_EQ(window->overriddenDocumentWindowTitle(), platform::localized(QStringLiteral("Selection Reader")));
    EXPECT_TRUE(window->window()->windowTitle().contains(QStringLiteral("Selection Reader")));
    EXPECT_TRUE(window->isPlaying()) << "reading starts at once";
}

TEST_F(SelectionReaderTest, TheNextTextReplacesTheFirstInTheSameWindowAndReadingRestarts)
{
    // The text is long enough that reading is still going on when the second call arrives.
    manager()->displayAndReadAloudText(QStringLiteral("The first text is long enough to be read for a while."));
    Document *reader = manager()->selectionReaderDocument();
    ASSERT_NE(reader, nullptr);
    MainWindowController *window = readerWindow();
    ASSERT_TRUE(window->isPlaying());
    const int windows = visibleDocumentWindows();

    manager()->displayAndReadAloudText(QStringLiteral("Second."));
    EXPECT_EQ(manager()->selectionReaderDocument(), reader);
    EXPECT_EQ(readerWindow(), window);
    EXPECT_EQ(visibleDocumentWindows(), windows) << "no second reader window";
    EXPECT_EQ(reader->textStorage().string(), QStringLiteral("Second."));
    EXPECT_TRUE(window->isPlaying()) << "the reading of the new text started";
    // The caret goes back to the start of the new text.
    EXPECT_EQ(window->textView()->selectedRange().location, 0u);
}

TEST_F(SelectionReaderTest, ACallWhileAnotherWindowReadsStopsThatReading)
{
    const auto other = env.newDocument();
    other->setTextStorage(QStringLiteral("Another document being read."));
    MainWindowController *otherWindow = AppTestEnvironment::controllerOf(*other);
    // With the caret at 0, the play/stop command reads the whole document, and the wait below
    // allows for reading that starts later.
    otherWindow->textView()->setSelectedRange(platform::Range{0, 0});
    otherWindow->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return otherWindow->isPlaying(); }));

    manager()->displayAndReadAloudText(QStringLiteral("The selection."));
    // Starting the reader stops the other window's reading, so only one window reads at a time.
    EXPECT_FALSE(otherWindow->isPlaying());
    ASSERT_NE(readerWindow(), nullptr);
    EXPECT_TRUE(readerWindow()->isPlaying());
}

TEST_F(SelectionReaderTest, SwitchingToEditingMakesAnOrdinaryChangedDraftWithTheTextAsOneUndoableEdit)
{
    // The plain draft name is already taken, so the reader turned into a draft must get the same
    // name followed by " 2".
    const auto untitled = env.newDocument(); // holds the plain draft name
    manager()->displayAndReadAloudText(QStringLiteral("Keep this text."));
    Document *reader = manager()->selectionReaderDocument();
    ASSERT_NE(reader, nullptr);
    MainWindowController *window = readerWindow();
    // playOrStopSpeech toggles, so it is called only while reading runs, which leaves reading
    // stopped before the switch.
    if (window->isPlaying())
        window->readingController()->playOrStopSpeech(nullptr);

    window->toggleEditMode();
    EXPECT_EQ(manager()->selectionReaderDocument(), nullptr) << "the manager let go";
    EXPECT_TRUE(listed(reader));
    EXPECT_EQ(reader->displayName(), untitled->displayName() + QStringLiteral(" 2"));
    EXPECT_EQ(reader->textStorage().string(), QStringLiteral("Keep this text."));
    // The edited flag may be set only after the event loop runs, hence the wait.
    EXPECT_TRUE(AppTestEnvironment::waitFor([&] { return reader->isDocumentEdited(); }));
    EXPECT_TRUE(window->overriddenDocumentWindowTitle().isEmpty());
    EXPECT_FALSE(window->window()->windowTitle().contains(QStringLiteral("Selection Reader")));

    // The whole text was entered as one undo step, so a single undo takes the length back to 0.
    ASSERT_TRUE(reader->undoManager()->canUndo());
    reader->undoManager()->undo();
    EXPECT_EQ(reader->textStorage().length(), 0u) << "one undo takes the whole text";
    // Once turned into a draft it is no longer the manager's reader, and the destructor would not
    // close it.
    reader->close();
}

TEST_F(SelectionReaderTest, ClosingTheReaderLeavesNoDocumentAndTheNextCallMakesANewOne)
{
    manager()->displayAndReadAloudText(QStringLiteral("Short."));
    // The QPointers go null when their objects are deleted, which lets the test see the document
    // and window go.
    QPointer<Document> reader = manager()->selectionReaderDocument();
    ASSERT_TRUE(reader);
    QPointer<QMainWindow> window = readerWindow()->window();
    // A read-only, unchanged reader is expected to close without asking. Any alert seen within 300
    // ms is reported as a failure.
    readerWindow()->windowShouldClose();
    if (QMessageBox *alert = AppTestEnvironment::waitForAlert(300))
        ADD_FAILURE() << "asked: " << qPrintable(alert->text());
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !manager()->selectionReaderDocument(); }))
        << "the manager let go when the window closed";
    // Documents go by deferred deletion, which a test's own event loop does not run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(reader) << "the document went with its window";
    EXPECT_TRUE(env.app().documentController()->documents().empty());
    // The window may either be deleted already or merely hidden.
    EXPECT_TRUE(!window || !window->isVisible());

    // With no reader held, the next text builds a fresh reader document.
    manager()->displayAndReadAloudText(QStringLiteral("Again."));
    ASSERT_NE(manager()->selectionReaderDocument(), nullptr);
    EXPECT_EQ(manager()->selectionReaderDocument()->textStorage().string(), QStringLiteral("Again."));
}

TEST_F(SelectionReaderTest, TheScriptCommandMakesAListedDocumentWithTheTextAndTheCaretAtTheStart)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    SessionBus entry(bus.connect(QStringLiteral("program")));
    ASSERT_TRUE(entry.registerOnBus());
    // The lambda packs the text under TextContentKey in the argument dictionary, the way the
    // script command receives it.
    QObject::connect(&entry, &SessionBus::makeUntitledDocumentRequested, &env.app(), [](const QString &text) {
        ScriptableApplication::handleMakeUntitledDocumentWithTextScriptCommand(
            {{ScriptableApplication::TextContentKey, text}});
    });
    QDBusConnection client = bus.connect(QStringLiteral("client"));
    QDBusMessage call = QDBusMessage::createMethodCall(SessionBus::ServiceName, SessionBus::ObjectPath,
                                                       SessionBus::InterfaceName,
                                                       QStringLiteral("MakeUntitledDocumentWithText"));
    call << QStringLiteral("A scripted text.\nSecond line.");
    QDBusPendingReply<uint> reply = client.asyncCall(call, 5000);
    ASSERT_TRUE(AppTestEnvironment::waitFor(
        [&] { return reply.isFinished() && env.app().documentController()->documents().size() == 1; }));

    // The list's elements are cast to Document to reach the text storage.
    auto *document = static_cast<Document *>(env.app().documentController()->documents().front().get());
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("A scripted text.\nSecond line."));
    EXPECT_TRUE(AppTestEnvironment::waitFor([&] { return document->isDocumentEdited(); }));
    MainWindowController *window = AppTestEnvironment::controllerOf(*document);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->window()->isVisible());
    // The caret sits at the start, with an empty selection.
    EXPECT_EQ(window->textView()->selectedRange().location, 0u);
    EXPECT_EQ(window->textView()->selectedRange().length, 0u);

    // Without the argument the document stays empty.
    ScriptableApplication::handleMakeUntitledDocumentWithTextScriptCommand({});
    // The document without text still joins the list, as its second entry.
    ASSERT_EQ(env.app().documentController()->documents().size(), 2u);
    EXPECT_EQ(static_cast<Document *>(env.app().documentController()->documents().back().get())->textStorage().length(),
              0u);
}

} // namespace
} // namespace orvane
