#pragma once
// What the custom-pronunciation store asks of its delegate (the pronunciation
// editor): how to settle an import whose entries conflict with stored ones.
#include <QUrl>

#include <memory>

namespace orvane {

class PronunciationsManager;

enum PronunciationsImportConflictAction : quint64 {
    PronunciationsImportConflictActionCancel = 1,
    PronunciationsImportConflictActionSkip = 2,
    PronunciationsImportConflictActionReplace = 3,
};

class PronunciationsManagerDelegate {
public:
    PronunciationsManagerDelegate() = default;
    // A copy is another delegate with a lifetime of its own.
    PronunciationsManagerDelegate(const PronunciationsManagerDelegate &) {}
    PronunciationsManagerDelegate &operator=(const PronunciationsManagerDelegate &) { return *this; }
    virtual ~PronunciationsManagerDelegate() = default;

    /// Asked at most once per import, at its first conflict (an imported entry
    /// with the original text and voice of a stored one but another
    /// replacement); the answer holds for the rest of that import.
    virtual PronunciationsImportConflictAction resolveActionOnImportConflictsFromURL(PronunciationsManager &manager,
                                                                                     const QUrl &url) = 0;

private:
    friend class PronunciationsManager;
    // The store holds its delegate weakly: it keeps a weak reference to this token,
    // which dies with the delegate, so a delegate that goes away without clearing
    // itself is never called.
    std::shared_ptr<int> m_lifetimeToken = std::make_shared<int>(0);
};

} // namespace orvane
