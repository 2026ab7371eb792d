#pragma once
// Autosaving in place: at a fixed interval, every listed document that autosaves
// in place, has a file and has changes not yet autosaved is written to its file
// (DocumentBase::autosave). Before the first autosave since the document was last
// opened or deliberately saved, the file as it was is kept aside (SavedVersions),
// so that the user can still discard the changes. Failures are logged; the
// document keeps its unautosaved changes and is tried again at the next turn.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace orvane::platform {

class DocumentBase;
class DocumentControllerBase;
class SavedVersions;

class AutosaveScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultInterval = 10000;

    /// Autosaves the documents of `controller`; both must outlive the scheduler.
    AutosaveScheduler(DocumentControllerBase &controller, SavedVersions &versions, QObject *parent = nullptr);

    /// Milliseconds between two turns; 0 stops autosaving.
    void setInterval(int milliseconds);
    int interval() const { return m_timer.interval(); }

    /// One turn now: autosaves every document that needs it.
    void autosaveAll();
    /// Autosaves `document` when it needs it.
    void autosave(DocumentBase *document);
    bool isAutosaving(const DocumentBase *document) const { return m_running.contains(document); }
    /// Runs `work` once no autosave of `document` is being written (at once when none is).
    void whenIdle(DocumentBase *document, std::function<void()> work);

signals:
    /// An autosave ended; a null error text means success.
    void autosaveFinished(orvane::platform::DocumentBase *document, bool ok);

private:
    bool needsAutosave(const DocumentBase &document) const;

    DocumentControllerBase &m_controller;
    SavedVersions &m_versions;
    QTimer m_timer;
    QHash<const DocumentBase *, std::vector<std::function<void()>>> m_running;
};

} // namespace orvane::platform
