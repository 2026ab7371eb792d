#pragma once
// The selection reader: text selected in another program is shown in one
// "Selection Reader" window and read aloud at once. Its document stays out of
// the document list, is not saved and not restored, until the user switches it
// to editing (its text then returns as one undoable edit of an ordinary untitled
// document) or saves it. Each new text replaces the reader's and restarts the
// reading in the same window, which is not brought to the front again.
//
// Main thread only.
#include "document/Document.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <memory>

namespace orvane {

class MainWindowController;

class SelectionReaderManager : public QObject {
    Q_OBJECT
public:
    /// The process's one manager, made on first use.
    static SelectionReaderManager *sharedManager();

    /// Shows `text` in the reader window (making it when there is none) and reads it.
    void displayAndReadAloudText(const QString &text);
    /// The reader's document; null when no reader is shown.
    Document *selectionReaderDocument() const { return m_document.get(); }

    /// The default draft name, with " 2", " 3", … when an open document has it.
    static QString displayNameForNewDocument(const Document &document);

private:
    explicit SelectionReaderManager(QObject *parent = nullptr);
    ~SelectionReaderManager() override;

    MainWindowController *currentMainWindowController() const;
    void openReaderDocument();
    void documentDidSwitchToEditing();
    void documentDidSaved();
    void releaseCurrentSelectionReaderDocument();

    std::shared_ptr<Document> m_document;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace orvane
