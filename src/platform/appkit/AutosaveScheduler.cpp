/*
 * Autosaves in place on a timer. Each tick copies the controller's document list and passes every
 * document to autosave(). That method keeps the saved version aside, marks the document in
 * m_running and starts the write. The completion callback clears the mark, emits autosaveFinished
 * and runs any work that whenIdle() queued meanwhile.
 */
#include "AutosaveScheduler.h"

#include "SavedVersions.h"

#include "platform/documents/DocumentControllerBase.h"
#include "platform/foundation/Log.h"

namespace orvane::platform {

AutosaveScheduler::AutosaveScheduler(DocumentControllerBase &controller, SavedVersions &versions, QObject *parent)
    : QObject(parent), m_controller(controller), m_versions(versions)
{
    m_timer.setInterval(DefaultInterval);
    connect(&m_timer, &QTimer::timeout, this, &AutosaveScheduler::autosaveAll);
    m_timer.start();
}

void AutosaveScheduler::setInterval(int milliseconds)
{
    // Zero or a negative value stops the timer; a positive one restarts it, so the countdown
    // begins afresh.
    if (milliseconds <= 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(milliseconds);
}

bool AutosaveScheduler::needsAutosave(const DocumentBase &document) const
{
    // The m_running check stops a second write from starting while one is still running; the
    // document is tried again at a later turn.
    return document.autosavesInPlace() && !document.isDraft() && document.hasUnautosavedChanges()
           && !m_running.contains(&document);
}

void AutosaveScheduler::autosaveAll()
{
    // A copy: an autosave that finishes at once may change the list.
    const std::vector<DocumentControllerBase::DocumentPtr> documents = m_controller.documents();
    for (const auto &document : documents)
        autosave(document.get());
}

void AutosaveScheduler::autosave(DocumentBase *document)
{
    if (!document || !needsAutosave(*document))
        return;
    if (!m_versions.preserve(document, document->fileUrl().toLocalFile()))
        return; // without the saved version the file must not be overwritten
    // The mark goes in before the call because an autosave that completes synchronously removes it
    // inside the callback.
    m_running.insert(document, {});
    QPointer<DocumentBase> guard(document);
    // The raw key still removes the entry after the document is destroyed; the guard limits the
    // signal to a live document.
    const DocumentBase *key = document;
    document->autosave([this, guard, key](const Error &error) {
        if (!error.isNull())
            OV_LOG(QStringLiteral("Autosave failed: %1").arg(error.toString()));
        // take() removes the entry before the work runs, so that work sees the document as idle.
        std::vector<std::function<void()>> waiting = m_running.take(key);
        if (guard)
            emit autosaveFinished(guard.data(), error.isNull());
        for (const auto &work : waiting)
            work();
    });
}

void AutosaveScheduler::whenIdle(DocumentBase *document, std::function<void()> work)
{
    const auto it = m_running.find(document);
    if (it == m_running.end()) {
        work();
        return;
    }
    it->push_back(std::move(work));
}

} // namespace orvane::platform
