#pragma once
// The application's store of custom pronunciations: one list of entries per
// language code, loaded from the language's file on first use and kept in
// memory, replaced as a whole by the pronunciation editor, written back by
// synchronize(), and exchanged with other users as dictionary files.
//
// Files: one XML property list per language, {"Pronunciations": [entry, …]}, in
//   $XDG_DATA_HOME/orvane/<application group>/Library/Application Support/CustomPronunciations/<code>.plist
// (~/.local/share without XDG_DATA_HOME). Dictionary files ("ovdic") are XML
// property lists {"LanguageCode": code, "Pronunciations": [entry, …]}.
//
// Threads: lists are replaced, imported and written on the main thread. The
// readers (pronunciationsForLanguageCode, pronunciationsForVoice) may be called
// from any thread: each list is an immutable snapshot, swapped under a mutex, so
// a reader keeps a consistent list while the main thread replaces it.
#include "Pronunciation.h"
#include "PronunciationsManagerDelegate.h"
#include "TTSVoice.h"
#include "platform/foundation/Error.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>

namespace orvane {

namespace platform {
class NotificationCenter;
}

/// An immutable list of entries; never null when handed out by the store.
using PronunciationListPtr = std::shared_ptr<const PronunciationList>;

enum PronunciationsError : int64_t {
    /// The file's "LanguageCode" is not the language imported into.
    PronunciationsErrorIncorrectLanguage = 40041,
    /// No data or no dictionary property list at the URL.
    PronunciationsErrorCannotReadFile = 40042,
    /// The delegate answered cancel.
    PronunciationsErrorImportCancelled = 40043,
};

class PronunciationsManager {
public:
    static inline const QString ErrorDomain = QStringLiteral("PronunciationsErrorDomain");
    static inline const QString DidChangeNotification = QStringLiteral("PronunciationsDidChangeNotification");
    static inline const QString LanguageCodeKey = QStringLiteral("PronunciationsLanguageCodeKey");
    static inline const QString PronunciationsKey = QStringLiteral("Pronunciations");
    static inline const QString DictionaryLanguageCodeKey = QStringLiteral("LanguageCode");
    static inline const QString DirectoryName = QStringLiteral("CustomPronunciations");

    /// A store posting to the process's notification centre.
    PronunciationsManager();
    /// A store posting to `center` (which must outlive it).
    explicit PronunciationsManager(platform::NotificationCenter &center);
    ~PronunciationsManager();
    PronunciationsManager(const PronunciationsManager &) = delete;
    PronunciationsManager &operator=(const PronunciationsManager &) = delete;

    /// The application group's container folder of ours; null when the user has
    /// no data folder.
    static QString appGroupContainerPath();
    /// The folder of the language files, worked out once per store; null when
    /// there is no container (nothing is then read or written).
    QString pronunciationsDirectoryPath() const { return m_directoryPath; }
    /// The file of a language; null without a folder or for a code that cannot
    /// name a file (empty, ".", "..", or holding "/" or NUL).
    QString filePathForLanguageCode(const QString &languageCode) const;

    /// The language's list, read from its file on first use (empty when the file
    /// is missing, unreadable or holds no list) and kept. Any thread.
    PronunciationListPtr pronunciationsForLanguageCode(const QString &languageCode);
    /// Replaces the language's list, marks it unsaved and posts the change
    /// notification. Null entries are left out. Main thread.
    void setPronunciations(const PronunciationList &pronunciations, const QString &languageCode);
    /// The entries of the voice's language that are for every voice or for this
    /// voice, in list order; empty for a voice without a language. Any thread.
    PronunciationList pronunciationsForVoice(const TTSVoicePtr &voice);

    /// Merges a dictionary file into a language's list, asking the delegate once
    /// when entries conflict. False with an error of "PronunciationsErrorDomain"
    /// on failure, the stored list unchanged. Main thread.
    bool importPronunciationsForLanguageCode(const QString &languageCode, const QUrl &fileUrl,
                                             platform::Error *error = nullptr);
    /// Writes the language's list as a dictionary file (created or replaced).
    bool exportPronunciationsForLanguageCode(const QString &languageCode, const QUrl &fileUrl);

    /// Writes every unsaved list; an empty list deletes its file. A list whose
    /// file cannot be written or deleted is logged and stays unsaved, so the
    /// next call tries again. True when every list was written. Main thread.
    bool synchronize();
    /// The languages changed since they were last written.
    QSet<QString> unsavedLanguageCodes() const;

    /// Moves the folder of earlier installations ($XDG_DATA_HOME/orvane/
    /// CustomPronunciations) into the group container when the container has no
    /// store folder yet. A failed move is logged and otherwise ignored.
    void movePronunciationsIntoAppGroupContainerDirectoryIfNeeded();

    /// The delegate is held weakly: one that is destroyed is no longer asked.
    PronunciationsManagerDelegate *delegate() const;
    void setDelegate(PronunciationsManagerDelegate *delegate);

private:
    PronunciationListPtr loadList(const QString &languageCode) const;
    bool writeList(const QString &languageCode, const PronunciationList &list) const;
    static QVariantList dictionaryArray(const PronunciationList &list);
    static PronunciationList listFromArray(const QVariant &array);

    platform::NotificationCenter &m_center;
    const QString m_directoryPath;
    PronunciationsManagerDelegate *m_delegate = nullptr;
    std::weak_ptr<int> m_delegateToken;

    mutable std::mutex m_mutex; // guards the two members below
    QHash<QString, PronunciationListPtr> m_lists;
    QSet<QString> m_unsaved;
};

} // namespace orvane
