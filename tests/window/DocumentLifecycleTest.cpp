// Opening, saving, autosaving, closing and reopening documents through the
// window side of the document framework, with its panels and alerts answered as
// a user would.
#include "window/support/AppTestEnvironment.h"

#include "app/controller/MainMenu.h"
#include "document/DocumentController.h"
#include "document/DocumentPackageReader.h"
#include "platform/appkit/CommandDispatcher.h"
#include "platform/appkit/DocumentCoordinator.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::Range;
using test::AppTestEnvironment;

/// The text stored in the package at `path`; null when it cannot be read.
QString storedText(const QString &path)
{
    // Reads the package straight from disk, with null for decode's two extra arguments, so tests
    // can compare what was written with what an open document holds.
    const auto contents = DocumentPackageReader::decode(path, nullptr, nullptr);
    // A failed decode and a package without text both yield a null QString, which never equals the
    // non-empty texts the tests expect.
    return contents && contents->text ? contents->text->string() : QString();
}

class DocumentLifecycleTest : public ::testing::Test {
protected:
    // Each test starts with no documents open and a fresh story.orvane inside the environment's
    // folder; ASSERT_TRUE ends the test if that package cannot be written.
    void SetUp() override
    {
        env.startWithoutDocuments();
        package = env.path(QStringLiteral("story.orvane"));
        ASSERT_TRUE(AppTestEnvironment::writePackage(package));
    }

    /// Runs `command` on `document`'s window as its menu item would.
    bool run(const Document &document, const QString &command)
    {
        return env.runMenuItem(AppTestEnvironment::controllerOf(document), command);
    }
    void type(const Document &document, const QString &text)
    {
        QTest::keyClicks(AppTestEnvironment::controllerOf(document)->textView(), text);
        // The condition never holds, so waitFor simply runs the event loop for its whole limit of
        // 20 and lets queued editing work settle before the test reads any state.
        AppTestEnvironment::waitFor([] { return false; }, 20);
    }
    bool isOpen(const Document *document)
    {
        const auto &documents = env.app().documentController()->documents();
        // Only compares addresses and never dereferences document, so it can be asked about a
        // document that has already been closed and removed.
        return std::any_of(documents.begin(), documents.end(), [document](const auto &d) { return d.get() == document; });
    }
    void waitForAutosave(Document &document)
    {
        // autosaveAll starts autosaving every open document; the wait that follows holds until
        // this document's autosave has ended and fails the test if it never does.
        env.app().documentCoordinator()->autosaveScheduler().autosaveAll();
        ASSERT_TRUE(AppTestEnvironment::waitFor([&] {
            return !env.app().documentCoordinator()->autosaveScheduler().isAutosaving(&document);
        }));
    }

    AppTestEnvironment env;
    // Path of the package written in SetUp; tests open it, copy it or compare against it.
    QString package;
};

TEST_F(DocumentLifecycleTest, SavingADraftAsksForAPlaceThenTheDocumentLivesThere)
{
    auto document = env.newDocument();
    type(*document, QStringLiteral("New words"));
    ASSERT_TRUE(run(*document, QStringLiteral("saveDocument:")));
    QFileDialog *panel = AppTestEnvironment::waitForPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(panel->defaultSuffix(), QStringLiteral("orvane"));
    // Given without an extension, so the panel's default suffix has to add ".orvane".
    const QString target = env.path(QStringLiteral("words"));
    AppTestEnvironment::answerPanel(panel, target);
    // The save finishes only after the panel has been answered, so the test polls until the edited
    // flag clears.
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !document->isDocumentEdited(); }));
    EXPECT_EQ(document->fileUrl().toLocalFile(), target + QStringLiteral(".orvane")) << "the type's extension is added";
    EXPECT_EQ(storedText(target + QStringLiteral(".orvane")), QStringLiteral("New words"));
    // "[*]" is Qt's placeholder for the window-modified mark in a title; the title follows the new
    // file name.
    EXPECT_EQ(AppTestEnvironment::controllerOf(*document)->window()->windowTitle(), QStringLiteral("words.orvane[*]"));
    EXPECT_EQ(env.app().documentController()->recentDocumentUrls().value(0).toLocalFile(),
              target + QStringLiteral(".orvane"));
}

TEST_F(DocumentLifecycleTest, AnEditedDocumentAsksBeforeClosingAndCancelKeepsIt)
{
    auto document = env.open(package);
    type(*document, QStringLiteral("Hi "));
    ASSERT_TRUE(run(*document, QStringLiteral("performClose:")));
    QMessageBox *alert = AppTestEnvironment::waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().contains(QStringLiteral("story.orvane")));
    // The alert is modal to this document's window only, not to the whole application.
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    AppTestEnvironment::answerAlert(alert, QStringLiteral("cancelButton"));
    // Runs the event loop for a while so that a close would have taken effect if Cancel had failed
    // to stop it.
    AppTestEnvironment::waitFor([] { return false; }, 20);
    EXPECT_TRUE(isOpen(document.get()));
    EXPECT_TRUE(AppTestEnvironment::controllerOf(*document)->window()->isVisible());

    // The window's own close button asks the same question.
    AppTestEnvironment::controllerOf(*document)->window()->close();
    alert = AppTestEnvironment::waitForAlert();
    ASSERT_NE(alert, nullptr);
    // Saving from this alert writes the file and then lets the close go ahead.
    AppTestEnvironment::answerAlert(alert, QStringLiteral("saveButton"));
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !isOpen(document.get()); }));
    // The typed "Hi " went in ahead of the package's own text, which begins with "Read".
    EXPECT_TRUE(storedText(package).startsWith(QStringLiteral("Hi Read")));
}

TEST_F(DocumentLifecycleTest, DontSaveAfterAnAutosavePutsTheSavedFileBack)
{
    auto document = env.open(package);
    // The contents of the last real save; after Don't Save, the file on disk must hold exactly
    // this again.
    const QString saved = storedText(package);
    type(*document, QStringLiteral("Draft "));
    waitForAutosave(*document);
    // Typing landed at the start of the text, so the autosaved package now begins with the typed
    // word.
    EXPECT_TRUE(storedText(package).startsWith(QStringLiteral("Draft "))) << "autosaving writes in place";
    EXPECT_TRUE(document->isDocumentEdited()) << "an autosave is not a save";

    ASSERT_TRUE(run(*document, QStringLiteral("performClose:")));
    QMessageBox *alert = AppTestEnvironment::waitForAlert();
    ASSERT_NE(alert, nullptr);
    AppTestEnvironment::answerAlert(alert, QStringLiteral("dontSaveButton"));
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !isOpen(document.get()); }));
    EXPECT_EQ(storedText(package), saved);
    // Only plain files in the environment's versions folder are checked.
    EXPECT_TRUE(QDir(env.path(QStringLiteral("versions"))).isEmpty(QDir::Files)) << "the kept version went";
}

TEST_F(DocumentLifecycleTest, RevertAfterAnAutosaveReadsTheSavedVersion)
{
    auto document = env.open(package);
    // Taken from the open document before any typing; the revert must bring the document, the file
    // and the view back to this text.
    const QString saved = document->textStorage().string();
    type(*document, QStringLiteral("Oops "));
    waitForAutosave(*document);
    ASSERT_TRUE(run(*document, QStringLiteral("revertDocumentToSaved:")));
    QMessageBox *alert = AppTestEnvironment::waitForAlert();
    ASSERT_NE(alert, nullptr);
    AppTestEnvironment::answerAlert(alert, QStringLiteral("revertButton"));
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !document->isDocumentEdited(); }));
    EXPECT_EQ(document->textStorage().string(), saved);
    // The autosave wrote the draft into the package itself, so the package matches only if the
    // revert also put the saved contents back on disk.
    EXPECT_EQ(storedText(package), saved);
    // Asks the view's storage as well, so the window shows the reverted text and not a stale copy.
    EXPECT_EQ(AppTestEnvironment::controllerOf(*document)->textView()->textStorage()->string(), saved);
}

TEST_F(DocumentLifecycleTest, AFailedSaveSaysSoAndTheDocumentStaysEdited)
{
    // The package is copied into its own subfolder so that deleting the folder takes away the
    // file's location while story.orvane stays.
    QDir().mkpath(env.path(QStringLiteral("gone")));
    const QString inFolder = env.path(QStringLiteral("gone/story.orvane"));
    ASSERT_TRUE(QFile::copy(package, inFolder));
    auto document = env.open(inFolder);
    type(*document, QStringLiteral("Keep me "));
    ASSERT_TRUE(QDir(env.path(QStringLiteral("gone"))).removeRecursively());

    // The spy is created before the save starts, so the signal cannot be emitted before anyone
    // listens for it.
    QSignalSpy errors(env.app().documentCoordinator(), &platform::DocumentCoordinator::errorPresented);
    ASSERT_TRUE(run(*document, QStringLiteral("saveDocument:")));
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return errors.count() == 1; }));
    QMessageBox *alert = AppTestEnvironment::waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().contains(QStringLiteral("story.orvane")));
    AppTestEnvironment::answerAlert(alert, QStringLiteral("okButton"));
    // A failed save leaves the edited flag set and the typed text in memory.
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(document->textStorage().string().startsWith(QStringLiteral("Keep me ")));
}

TEST_F(DocumentLifecycleTest, ReopeningFromOpenRecentRestoresTextCaretAndMode)
{
    auto document = env.open(package);
    MainWindowController *window = AppTestEnvironment::controllerOf(*document);
    // The caret at 12 and the mode switched by toggleEditMode are the state that reopening must
    // bring back.
    window->textView()->setSelectedRange(Range{12, 0});
    window->toggleEditMode();
    ASSERT_TRUE(run(*document, QStringLiteral("saveDocument:")));
    // Closing waits until the save has ended, so the file already holds the caret and mode and the
    // close raises no question.
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !document->isSaving(); }));
    ASSERT_TRUE(run(*document, QStringLiteral("performClose:")));
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !isOpen(document.get()); }));
    // Drops the test's own hold on the closed document before another one opens.
    document.reset();

    // menuAt(0) is the first top-level menu; Open Recent is found inside it by object name.
    QMenu *recent = env.app().mainMenu()->menuAt(0)->findChild<QMenu *>(QStringLiteral("OpenRecentMenu"));
    ASSERT_NE(recent, nullptr);
    // Emitting aboutToShow plays the part of opening the menu, so its items are in place before
    // they are read.
    emit recent->aboutToShow();
    ASSERT_FALSE(recent->actions().isEmpty());
    EXPECT_EQ(recent->actions().first()->text(), QStringLiteral("story.orvane"));
    recent->actions().first()->trigger();
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !env.app().documentController()->documents().empty(); }));
    // The list was empty before the reopen, so its front is the reopened document.
    auto *reopened = static_cast<Document *>(env.app().documentController()->documents().front().get());
    MainWindowController *again = AppTestEnvironment::controllerOf(*reopened);
    EXPECT_EQ(reopened->textStorage().string(), AppTestEnvironment::taggedText().string());
    EXPECT_FALSE(reopened->isEditing());
    EXPECT_FALSE(again->textView()->isEditable());
    // After the toggle the document stays in reading mode, and the caret returns to 12.
    EXPECT_EQ(again->textView()->selectedRange().location, 12u);
}

TEST_F(DocumentLifecycleTest, OpeningADamagedFileReportsItAndLeavesOtherDocumentsAlone)
{
    auto document = env.open(package);
    type(*document, QStringLiteral("Mine "));
    const QString before = document->textStorage().string();
    const QString damaged = env.path(QStringLiteral("damaged.orvane"));
    {
        // The inner block ends the lifetime of both files, closing the damaged copy before it is
        // opened.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QFile source(package);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        bytes.truncate(bytes.size() / 2); // cut off in the middle
        file.write(bytes);
    }
    QSignalSpy errors(env.app().documentCoordinator(), &platform::DocumentCoordinator::errorPresented);
    // openUrls is called directly, so no open panel is involved.
    env.app().documentCoordinator()->openUrls({QUrl::fromLocalFile(damaged)});
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return errors.count() == 1; }));
    QMessageBox *alert = AppTestEnvironment::waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().contains(QStringLiteral("damaged.orvane")));
    AppTestEnvironment::answerAlert(alert, QStringLiteral("okButton"));
    // The damaged file adds no document; only the edited one stays, with its unsaved text and
    // edited flag unchanged.
    EXPECT_EQ(env.app().documentController()->documents().size(), 1u);
    EXPECT_EQ(document->textStorage().string(), before);
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST_F(DocumentLifecycleTest, TheOpenPanelOpensTheChosenFileAndAnOpenFileComesToTheFront)
{
    auto first = env.newDocument();
    ASSERT_TRUE(run(*first, QStringLiteral("openDocument:")));
    QFileDialog *panel = AppTestEnvironment::waitForPanel();
    ASSERT_NE(panel, nullptr);
    // The open panel accepts only existing files and offers the .orvane filter first.
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(panel->nameFilters().first().contains(QStringLiteral("*.orvane")));
    AppTestEnvironment::answerPanel(panel, package);
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return env.app().documentController()->documents().size() == 2; }));
    env.app().applicationOpenFiles({package});
    // The expected outcome is that nothing new appears, which no condition can wait for, so the
    // loop simply runs for a fixed limit of 50.
    AppTestEnvironment::waitFor([] { return false; }, 50);
    EXPECT_EQ(env.app().documentController()->documents().size(), 2u) << "the same file does not open twice";
}

TEST_F(DocumentLifecycleTest, QuittingAsksAboutEachEditedDocumentAndCancelKeepsThemAll)
{
    auto edited = env.open(package);
    auto untouched = env.newDocument();
    type(*edited, QStringLiteral("Unsaved "));
    // Only the edited document raises a question; the untouched draft raises none.
    env.app().terminate();
    QMessageBox *alert = AppTestEnvironment::waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().contains(QStringLiteral("story.orvane")));
    AppTestEnvironment::answerAlert(alert, QStringLiteral("cancelButton"));
    AppTestEnvironment::waitFor([] { return false; }, 20);
    EXPECT_TRUE(isOpen(edited.get()));
    EXPECT_TRUE(isOpen(untouched.get()));

    // A second quit asks again; Don't Save then closes both documents without writing.
    env.app().terminate();
    alert = AppTestEnvironment::waitForAlert();
    ASSERT_NE(alert, nullptr);
    AppTestEnvironment::answerAlert(alert, QStringLiteral("dontSaveButton"));
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return env.app().documentController()->documents().empty(); }))
        << "an unedited document closes without a question";
    // The package still holds what writePackage put there, taggedText, so Don't Save wrote
    // nothing.
    EXPECT_EQ(storedText(package), AppTestEnvironment::taggedText().string());
}

} // namespace
} // namespace orvane
