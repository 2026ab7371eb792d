#pragma once
// The window side of the application's document controller: new documents,
// opening through the open panel, Open Recent and files handed to the program,
// the close prompts (installed as every document's close reviewer), closing all
// documents before quitting, autosaving in place with its saved versions, and the
// presentation of errors (one alert after the other, worded by the controller's
// willPresentError). One per application; main thread only.
#include "AutosaveScheduler.h"
#include "SavedVersions.h"

#include "platform/foundation/Error.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>

class QWidget;

namespace orvane::platform {

class DocumentBase;
class DocumentControllerBase;
class UserDefaults;

class DocumentCoordinator : public QObject {
    Q_OBJECT
public:
    /// Serves `controller` (which must outlive it). `recentStore` keeps the recent
    /// documents list (null: not kept across runs).
    explicit DocumentCoordinator(DocumentControllerBase &controller, UserDefaults *recentStore = nullptr,
                                 const QString &savedVersionsFolder = SavedVersions::defaultFolder(),
                                 QObject *parent = nullptr);
    ~DocumentCoordinator() override;

    /// The coordinator of the process (the first one made and still alive).
    static DocumentCoordinator *shared();

    DocumentControllerBase &documentController() const { return m_controller; }
    SavedVersions &savedVersions() { return m_versions; }
    AutosaveScheduler &autosaveScheduler() { return *m_autosave; }

    /// A new untitled document with its window.
    void newDocument();
    /// The open panel over `window`; the chosen files open.
    void openDocumentWithPanel(QWidget *window);
    /// Opens each URL with its window, in order; a file already open comes to the
    /// front. Files that cannot be opened are skipped; once every file is done,
    /// `done` gets the number opened and then the errors are shown, one alert
    /// after the other, over the front document window.
    void openUrls(const QList<QUrl> &urls, std::function<void(int opened)> done = {});
    /// Empties the recent documents list.
    void clearRecentDocuments();
    /// Asks about every edited document in turn and closes all; `done(true)` when
    /// every document closed, false when the user cancelled one.
    void closeAllDocuments(std::function<void(bool allClosed)> done);

    /// The active document window, else the window of the last listed document.
    QWidget *frontDocumentWindow() const;
    /// The window of `document` (for its sheets); null when it has none.
    static QWidget *windowForDocument(const DocumentBase *document);
    /// Shows `error`, as the document controller words it, over `window` (or
    /// application-modal). Errors arriving while one is shown wait their turn.
    void presentError(QWidget *window, const Error &error, std::function<void()> done = {});

    /// Keys of the recent documents store.
    static inline const QString RecentDocumentsKey = QStringLiteral("RecentDocuments");

signals:
    /// An error alert was shown (for tests and diagnostics).
    void errorPresented(const orvane::platform::Error &error);

private:
    struct PendingError {
        QPointer<QWidget> window;
        bool hadWindow = false;
        Error error;
        std::function<void()> done;
    };
    void showNextError();
    void loadRecentDocuments();
    void storeRecentDocuments();

    DocumentControllerBase &m_controller;
    UserDefaults *m_recentStore;
    SavedVersions m_versions;
    std::unique_ptr<AutosaveScheduler> m_autosave;
    std::deque<PendingError> m_errors;
    bool m_showingError = false;
};

} // namespace orvane::platform
