#include "TestDocument.h"

#include "platform/documents/ChangeTracker.h"
#include "platform/foundation/UndoManager.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane::platform;
using orvane::test::drainEvents;
using orvane::test::NoteType;
using orvane::test::TestDocument;

namespace {

/// One user edit: an undoable change, its undo group closed by the event loop.
void edit(TestDocument &document, const QString &text)
{
    document.setTextUndoably(text);
    drainEvents();
}

TEST(ChangeTracker, newChangeAfterUndoingPastTheSavedStateNeverLooksClean)
{
    ChangeTracker tracker;
    tracker.apply(ChangeKind::Undone); // the saved state is now a redo step
    tracker.apply(ChangeKind::Done);   // which the new change throws away
    EXPECT_FALSE(tracker.isClean());
    tracker.apply(ChangeKind::Undone);
    EXPECT_FALSE(tracker.isClean());
    tracker.apply(ChangeKind::Cleared);
    EXPECT_TRUE(tracker.isClean());
}

TEST(DocumentChangeCount, followsUndoAndRedoBackToTheSavedState)
{
    TestDocument document;
    int editedChanges = 0;
    QObject::connect(&document, &DocumentBase::documentEditedChanged, [&editedChanges] { ++editedChanges; });
    EXPECT_FALSE(document.isDocumentEdited());

    edit(document, QStringLiteral("one"));
    EXPECT_TRUE(document.isDocumentEdited());
    document.undoManager()->undo();
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(document.text, QString());
    document.undoManager()->redo();
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_EQ(editedChanges, 3);

    // Saved at "one": undo leaves the saved state, redo returns to it.
    QTemporaryDir dir;
    Error error{QStringLiteral("x"), 1, QStringLiteral("not called")};
    document.saveToUrl(QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.note"))), NoteType, SaveOperation::SaveAs,
                       [&](const Error &e) { error = e; });
    ASSERT_TRUE(error.isNull()) << error.toString().toStdString();
    EXPECT_FALSE(document.isDocumentEdited());
    document.undoManager()->undo();
    EXPECT_TRUE(document.isDocumentEdited());
    document.undoManager()->redo();
    EXPECT_FALSE(document.isDocumentEdited());

    // Undo past the saved state and change something else: it cannot come back.
    document.undoManager()->undo();
    edit(document, QStringLiteral("two"));
    document.undoManager()->undo();
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_EQ(document.text, QString());
}

TEST(DocumentChangeCount, explicitKindsAndAGivenUndoManager)
{
    TestDocument document;
    document.updateChangeCount(ChangeKind::Done);
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_TRUE(document.hasUnautosavedChanges());
    document.updateChangeCount(ChangeKind::Autosaved);
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_FALSE(document.hasUnautosavedChanges());
    document.updateChangeCount(ChangeKind::Cleared);
    EXPECT_FALSE(document.isDocumentEdited());

    // A shared undo manager drives the count instead of the document's own.
    UndoManager shared;
    document.setUndoManager(&shared);
    EXPECT_EQ(document.undoManager(), &shared);
    edit(document, QStringLiteral("x"));
    EXPECT_TRUE(document.isDocumentEdited());
    shared.undo();
    EXPECT_FALSE(document.isDocumentEdited());
    document.setUndoManager(nullptr);
    EXPECT_NE(document.undoManager(), &shared);
}

} // namespace
