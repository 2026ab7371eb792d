/*
 * Implements save, save as, save to, revert and the close question as chains of callbacks: a panel
 * or alert answers, the document writes or reads, then `done` hears the result. QPointer guards
 * let each step notice that the document or the window was destroyed while it waited. When a
 * shared DocumentCoordinator exists, errors queue through it and restores wait for its autosave
 * scheduler. Without one, errors show at once and work runs immediately.
 */
#include "DocumentActions.h"

#include "DocumentAlerts.h"
#include "DocumentCoordinator.h"
#include "DocumentPanels.h"

#include "platform/documents/DocumentBase.h"
#include "platform/documents/DocumentError.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace orvane::platform {

namespace {

// Lets every flow report its result without first checking for an empty Done.
void finish(const DocumentActions::Done &done, bool ok)
{
    if (done)
        done(ok);
}

/// Shows `error` over `window` once no other error is shown.
void report(QWidget *window, const Error &error)
{
    // Without a coordinator the alert opens directly, outside any queue.
    if (DocumentCoordinator *coordinator = DocumentCoordinator::shared())
        coordinator->presentError(window, error);
    else
        DocumentAlerts::presentError(window, error);
}

SavedVersions *savedVersions()
{
    DocumentCoordinator *coordinator = DocumentCoordinator::shared();
    // Null when no coordinator exists; callers then skip discarding or restoring saved versions.
    return coordinator ? &coordinator->savedVersions() : nullptr;
}

/// Runs `work` once no autosave of `document` is being written.
void whenIdle(DocumentBase &document, std::function<void()> work)
{
    // With no scheduler to wait for, the work runs synchronously inside this call.
    if (DocumentCoordinator *coordinator = DocumentCoordinator::shared())
        coordinator->autosaveScheduler().whenIdle(&document, std::move(work));
    else
        work();
}

QString folderOf(const DocumentBase &document)
{
    // A draft has no file, so the panel gets an empty folder; otherwise it gets the directory of
    // the file.
    return document.isDraft() ? QString() : QFileInfo(document.fileUrl().toLocalFile()).absolutePath();
}

/// The name the save panel suggests: the display name without an extension.
QString suggestedName(const DocumentBase &document)
{
    // completeBaseName drops only the last suffix: "/a/report.v2.txt" gives "report.v2".
    if (document.isDraft())
        return document.displayName();
    return QFileInfo(document.fileUrl().toLocalFile()).completeBaseName();
}

} // namespace

void DocumentActions::save(DocumentBase &document, QWidget *window, Done done)
{
    if (document.isDraft()) {
        saveAs(document, window, std::move(done));
        return;
    }
    // Cleared if the document is destroyed before the asynchronous save answers, so the callback
    // never touches a freed document.
    QPointer<DocumentBase> guard(&document);
    QPointer<QWidget> sheetWindow(window);
    document.saveToUrl(document.fileUrl(), document.fileType(), SaveOperation::Save,
                       [guard, sheetWindow, done = std::move(done)](const Error &error) {
                           if (!error.isNull()) {
                               // sheetWindow reads null if the window was destroyed meanwhile.
                               report(sheetWindow, error);
                               finish(done, false);
                               return;
                           }
                           // The file now holds what the user chose to keep.
                           if (SavedVersions *versions = savedVersions(); versions && guard)
                               versions->discard(guard.data());
                           finish(done, true);
                       });
}

void DocumentActions::saveAs(DocumentBase &document, QWidget *window, Done done)
{
    QPointer<DocumentBase> guard(&document);
    QPointer<QWidget> sheetWindow(window);
    // Offers the types writable for Save As, preselects the current type, and suggests the
    // document's name and folder.
    DocumentPanels::runSavePanel(
        window, document.typeRegistry(), document.writableTypesForSaveOperation(SaveOperation::SaveAs),
        document.fileType(), suggestedName(document), folderOf(document),
        [guard, sheetWindow, done = std::move(done)](const QUrl &url, const QString &type) mutable {
            // An empty URL means the panel was cancelled; a document destroyed meanwhile also ends
            // the flow as failed.
            if (!guard || url.isEmpty()) {
                finish(done, false);
                return;
            }
            guard->saveToUrl(url, type, SaveOperation::SaveAs,
                             [guard, sheetWindow, done = std::move(done)](const Error &error) {
                                 if (!error.isNull()) {
                                     report(sheetWindow, error);
                                     finish(done, false);
                                     return;
                                 }
                                 // Changes autosaved into the old file go with the document to
                                 // the new one: the old file gets its saved content back.
                                 if (SavedVersions *versions = savedVersions(); versions && guard) {
                                     // A failed restore is reported, but the flow still succeeds
                                     // because the document was written to its new file.
                                     Error restoreError;
                                     if (!versions->restore(guard.data(), &restoreError))
                                         report(sheetWindow, restoreError);
                                 }
                                 finish(done, true);
                             });
        });
}

void DocumentActions::saveTo(DocumentBase &document, QWidget *window, Done done)
{
    QPointer<DocumentBase> guard(&document);
    QPointer<QWidget> sheetWindow(window);
    // The first Save To type is preselected; an empty list gives an empty type through value(0).
    const QStringList types = document.writableTypesForSaveOperation(SaveOperation::SaveTo);
    DocumentPanels::runSavePanel(
        window, document.typeRegistry(), types, types.value(0), suggestedName(document), folderOf(document),
        [guard, sheetWindow, done = std::move(done)](const QUrl &url, const QString &type) mutable {
            if (!guard || url.isEmpty()) {
                finish(done, false);
                return;
            }
            guard->saveToUrl(url, type, SaveOperation::SaveTo,
                             [sheetWindow, done = std::move(done)](const Error &error) {
                                 if (!error.isNull())
                                     report(sheetWindow, error);
                                 // Succeeds exactly when no error came back.
                                 finish(done, error.isNull());
                             });
        });
}

void DocumentActions::revertToSaved(DocumentBase &document, QWidget *window, Done done)
{
    // A draft has no saved version to go back to, so this fails without asking.
    if (document.isDraft()) {
        finish(done, false);
        return;
    }
    QPointer<DocumentBase> guard(&document);
    QPointer<QWidget> sheetWindow(window);
    DocumentAlerts::confirmRevert(window, document.displayName(), [guard, sheetWindow, done](bool revert) {
        if (!revert || !guard) {
            finish(done, false);
            return;
        }
        // Waits until no autosave of this document is being written, so the restore and the reread
        // do not overlap a write.
        whenIdle(*guard, [guard, sheetWindow, done] {
            // Checked again because the document may have been destroyed while waiting.
            if (!guard) {
                finish(done, false);
                return;
            }
            Error error;
            // The file may hold autosaved changes: its saved content comes back first.
            SavedVersions *versions = savedVersions();
            // Without a coordinator there is nothing to restore. If the restore fails, the &&
            // below skips the reread and the restore's error is reported.
            bool ok = !versions || versions->restore(guard.data(), &error);
            ok = ok && guard->revertToContentsOfUrl(guard->fileUrl(), guard->fileType(), &error);
            if (!ok)
                report(sheetWindow, error);
            finish(done, ok);
        });
    });
}

void DocumentActions::canClose(DocumentBase &document, QWidget *window, std::function<void(bool)> answer)
{
    QPointer<DocumentBase> guard(&document);
    QPointer<QWidget> sheetWindow(window);
    // Closing without keeping the changes: the file gets its saved content back.
    auto closeDiscarding = [guard, sheetWindow, answer] {
        // A document that is already gone may close.
        if (!guard) {
            answer(true);
            return;
        }
        whenIdle(*guard, [guard, sheetWindow, answer] {
            Error error;
            SavedVersions *versions = savedVersions();
            // Only a failed restore keeps the document open.
            if (guard && versions && !versions->restore(guard.data(), &error)) {
                report(sheetWindow, error);
                answer(false);
                return;
            }
            answer(true);
        });
    };
    // An unedited document closes without asking, through the same restore path.
    if (!document.isDocumentEdited()) {
        closeDiscarding();
        return;
    }
    DocumentAlerts::askToSaveChanges(
        window, document.displayName(), [guard, sheetWindow, answer, closeDiscarding](DocumentAlerts::CloseAnswer choice) {
            switch (choice) {
            case DocumentAlerts::CloseAnswer::Save:
                if (!guard) {
                    answer(false);
                    return;
                }
                // Closes only if the save succeeds; for a draft this goes through Save As, so
                // cancelling the panel keeps the document open.
                save(*guard, sheetWindow, [answer](bool saved) { answer(saved); });
                return;
            case DocumentAlerts::CloseAnswer::DontSave:
                closeDiscarding();
                return;
            case DocumentAlerts::CloseAnswer::Cancel:
                answer(false);
                return;
            }
        });
}

} // namespace orvane::platform
