/*
 * Implements the custom-pronunciation store. Each language's list is cached in m_lists as a shared
 * immutable snapshot under m_mutex and read lazily from its property-list file. setPronunciations
 * replaces a list, marks the code unsaved and posts a notification, and synchronize later writes
 * the unsaved lists through writeList. Import reads a dictionary file, checks its language code,
 * merges it with PronunciationImportMerge (asking the delegate at most once) and then calls
 * setPronunciations; export writes the current list with its code. The folder is resolved once in
 * the constructor; without one, the store keeps its lists in memory only.
 */
#include "PronunciationsManager.h"

#include "PronunciationImportMerge.h"
#include "app/SettingsController.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvane {

using platform::Error;
using platform::PropertyList;

namespace {

/// $XDG_DATA_HOME/orvane, or ~/.local/share/orvane; null without a home.
QString userDataDirectory()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an unset one: with XDG_DATA_HOME="data" the base
    // becomes $HOME/.local/share.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            return {};
        base = home + QStringLiteral("/.local/share");
    }
    // cleanPath folds doubled or trailing slashes, so "/home/u/share/" yields
    // "/home/u/share/orvane".
    return QDir::cleanPath(base + QStringLiteral("/orvane"));
}

QString storeDirectoryIn(const QString &container)
{
    // An empty container gives an empty store folder, which filePathForLanguageCode and writeList
    // take to mean "memory only".
    if (container.isEmpty())
        return {};
    return container + QStringLiteral("/Library/Application Support/") + PronunciationsManager::DirectoryName;
}

bool canNameFile(const QString &code)
{
    // The code becomes a bare file name in the store folder; these checks keep the path from
    // naming the folder itself, its parent, a subfolder, or being cut short by NUL.
    return !code.isEmpty() && code != QStringLiteral(".") && code != QStringLiteral("..") &&
           !code.contains(QLatin1Char('/')) && !code.contains(QChar(0));
}

// An import error with a text for the user; `cause`, the property-list error
// behind an unreadable file, gives its reason.
Error importError(PronunciationsError code, const QUrl &fileUrl, const Error &cause = {})
{
    QString key;
    switch (code) {
    case PronunciationsErrorIncorrectLanguage:
        key = QStringLiteral("PronunciationsErrorIncorrectLanguage");
        break;
    case PronunciationsErrorCannotReadFile: {
        // A file rejected for its size or structure limits gets its own message rather than the
        // generic unreadable one.
        const bool overLimits = cause.domain == PropertyList::ErrorDomain
            && (cause.code == PropertyList::ErrorTooLarge || cause.code == PropertyList::ErrorOverLimits);
        key = overLimits ? QStringLiteral("PronunciationsErrorFileOverLimits")
                         : QStringLiteral("PronunciationsErrorCannotReadFile");
        break;
    }
    case PronunciationsErrorImportCancelled:
        key = QStringLiteral("PronunciationsErrorImportCancelled");
        break;
    }
    // A URL with no file name, such as one ending in "/", is shown whole so the message still
    // names something.
    const QString name = fileUrl.fileName().isEmpty() ? fileUrl.toDisplayString() : fileUrl.fileName();
    return Error(PronunciationsManager::ErrorDomain, code, platform::formatString(platform::localized(key), {name}),
                 cause.description);
}

} // namespace

PronunciationsManager::PronunciationsManager() : PronunciationsManager(platform::NotificationCenter::defaultCenter())
{
}

// m_directoryPath is const: environment changes after construction do not move the store.
PronunciationsManager::PronunciationsManager(platform::NotificationCenter &center)
    : m_center(center), m_directoryPath(storeDirectoryIn(appGroupContainerPath()))
{
}

PronunciationsManager::~PronunciationsManager() = default;

QString PronunciationsManager::appGroupContainerPath()
{
    const QString data = userDataDirectory();
    if (data.isEmpty())
        return {};
    // With data folder D and group identifier G, the container is D/G and the store folder
    // D/G/Library/Application Support/CustomPronunciations.
    return data + QLatin1Char('/') + SettingsController::appGroupIdentifier();
}

QString PronunciationsManager::filePathForLanguageCode(const QString &languageCode) const
{
    if (m_directoryPath.isEmpty() || !canNameFile(languageCode))
        return {};
    // With store folder S and code "en-US", the path is S/en-US.plist.
    return m_directoryPath + QLatin1Char('/') + languageCode + QStringLiteral(".plist");
}

// --- Reading ---------------------------------------------------------------

PronunciationList PronunciationsManager::listFromArray(const QVariant &array)
{
    PronunciationList list;
    // Anything other than an array yields an empty list. Elements that are not dictionaries, or
    // that fromDictionary rejects, are dropped, so one bad entry does not lose the rest.
    if (array.typeId() != QMetaType::QVariantList)
        return list;
    const QVariantList elements = array.toList();
    list.reserve(elements.size());
    for (const QVariant &element : elements) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        if (PronunciationPtr entry = Pronunciation::fromDictionary(element.toMap()))
            list.append(std::move(entry));
    }
    return list;
}

PronunciationListPtr PronunciationsManager::loadList(const QString &languageCode) const
{
    const QString path = filePathForLanguageCode(languageCode);
    // A missing file gives an empty list. The caller caches it, so the file is not looked for
    // again.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::make_shared<const PronunciationList>();
    Error error;
    const std::optional<PropertyList> plist = PropertyList::readFile(path, nullptr, &error);
    // An unreadable file is logged and treated as empty. That empty list is cached too, so the
    // read is not retried until the list is replaced.
    if (!plist) {
        OV_LOG(QStringLiteral("Cannot read the pronunciations of '%1': %2").arg(languageCode, error.toString()));
        return std::make_shared<const PronunciationList>();
    }
    return std::make_shared<const PronunciationList>(listFromArray(plist->value(PronunciationsKey).toVariant()));
}

PronunciationListPtr PronunciationsManager::pronunciationsForLanguageCode(const QString &languageCode)
{
    {
        std::lock_guard lock(m_mutex);
        // Fast path: a cached list is returned without touching the disk.
        if (const auto it = m_lists.constFind(languageCode); it != m_lists.constEnd())
            return *it;
    }
    // Read the file without holding the lock; whoever fills the cache first wins,
    // so a list set meanwhile on the main thread is never overwritten.
    PronunciationListPtr loaded = loadList(languageCode);
    // Two threads may both read the same file; the later one discards its result, and both callers
    // get the same pointer.
    std::lock_guard lock(m_mutex);
    const auto it = m_lists.constFind(languageCode);
    if (it != m_lists.constEnd())
        return *it;
    m_lists.insert(languageCode, loaded);
    return loaded;
}

PronunciationList PronunciationsManager::pronunciationsForVoice(const TTSVoicePtr &voice)
{
    if (!voice)
        return {};
    const QString languageCode = voice->languageCode();
    if (languageCode.isEmpty())
        return {};
    const PronunciationListPtr all = pronunciationsForLanguageCode(languageCode);
    PronunciationList result;
    // `all` is never null here. An entry without a voice identifier applies to every voice of the
    // language.
    for (const PronunciationPtr &entry : *all) {
        if (!entry->voiceIdentifier() || OVVoiceIdentifier::equal(entry->voiceIdentifier(), voice->voiceIdentifier()))
            result.append(entry);
    }
    return result;
}

// --- Changing ----------------------------------------------------------------

void PronunciationsManager::setPronunciations(const PronunciationList &pronunciations, const QString &languageCode)
{
    PronunciationList copy;
    copy.reserve(pronunciations.size());
    for (const PronunciationPtr &entry : pronunciations) {
        if (entry)
            copy.append(entry);
    }
    {
        std::lock_guard lock(m_mutex);
        // A fresh snapshot replaces the old pointer; readers still holding the old list keep it
        // intact. The unsaved mark is what synchronize writes.
        m_lists.insert(languageCode, std::make_shared<const PronunciationList>(std::move(copy)));
        m_unsaved.insert(languageCode);
    }
    // Posted after the lock is released: std::mutex is not recursive, so an observer that reads
    // the store from the notification would otherwise deadlock.
    m_center.post(DidChangeNotification, this, {{LanguageCodeKey, languageCode}});
}

PronunciationsManagerDelegate *PronunciationsManager::delegate() const
{
    // An expired token means the delegate was destroyed; m_delegate is then stale and is not
    // handed out.
    return m_delegateToken.expired() ? nullptr : m_delegate;
}

void PronunciationsManager::setDelegate(PronunciationsManagerDelegate *delegate)
{
    m_delegate = delegate;
    // Only a weak reference to the delegate's token is kept, so the store never extends the
    // delegate's life.
    m_delegateToken = delegate ? std::weak_ptr<int>(delegate->m_lifetimeToken) : std::weak_ptr<int>();
}

bool PronunciationsManager::importPronunciationsForLanguageCode(const QString &languageCode, const QUrl &fileUrl,
                                                                Error *error)
{
    // Only regular files are read: a pipe or a device could block or never end.
    const QString path = fileUrl.isLocalFile() ? fileUrl.toLocalFile() : QString();
    const bool readable = !path.isEmpty() && QFileInfo(path).isFile();
    Error readError;
    const std::optional<PropertyList> plist = readable ? PropertyList::readFile(path, nullptr, &readError)
                                                       : std::nullopt;
    // Only a dictionary can be a dictionary file; anything else is unreadable.
    if (!plist || !plist->isDictionary()) {
        platform::setError(error, importError(PronunciationsErrorCannotReadFile, fileUrl, readError));
        return false;
    }
    const PropertyList fileLanguage = plist->value(DictionaryLanguageCodeKey);
    // The comparison is exact and case-sensitive: a file for "en" does not import into "en-US".
    if (!fileLanguage.isString() || fileLanguage.toString() != languageCode) {
        platform::setError(error, importError(PronunciationsErrorIncorrectLanguage, fileUrl));
        return false;
    }

    const PronunciationList imported = listFromArray(plist->value(PronunciationsKey).toVariant());
    const PronunciationListPtr stored = pronunciationsForLanguageCode(languageCode);
    const QSet<QString> storedTexts =
        Pronunciation::uniqueOriginalTextFromPronunciationsArray(*stored).value_or(QSet<QString>());
    PronunciationImportMerge merge(*stored);
    std::optional<PronunciationsImportConflictAction> action;

    for (const PronunciationPtr &entry : imported) {
        // Entries whose text is new are appended, as are those whose text exists only for another
        // voice. Identical entries are skipped without asking the delegate.
        if (!storedTexts.contains(entry->originalText())) {
            merge.append(entry);
            continue;
        }
        const qsizetype index = merge.indexOfSameVoiceEntry(*entry);
        if (index < 0) {
            merge.append(entry);
            continue;
        }
        if (merge.list().at(index)->isEqual(entry.get()))
            continue;
        // The delegate is asked only at the first real conflict; with no live delegate, every
        // conflict is skipped.
        if (!action) {
            PronunciationsManagerDelegate *asked = delegate();
            action = asked ? asked->resolveActionOnImportConflictsFromURL(*this, fileUrl)
                           : PronunciationsImportConflictActionSkip;
        }
        if (*action == PronunciationsImportConflictActionCancel) {
            // Returning before setPronunciations leaves the stored list untouched, even though
            // `merge` may already hold appended entries.
            platform::setError(error, importError(PronunciationsErrorImportCancelled, fileUrl));
            return false;
        }
        if (*action == PronunciationsImportConflictActionReplace)
            merge.replace(index, entry);
        // Skip, or an answer outside the three: the stored entry stays.
    }

    // `merge` starts from the stored list, so this runs whenever either side has entries, marking
    // the language unsaved even if nothing changed.
    if (!merge.list().isEmpty())
        setPronunciations(merge.list(), languageCode);
    return true;
}

// --- Writing -------------------------------------------------------------------

QVariantList PronunciationsManager::dictionaryArray(const PronunciationList &list)
{
    QVariantList array;
    array.reserve(list.size());
    for (const PronunciationPtr &entry : list)
        array.append(entry->dictionaryRepresentation());
    return array;
}

bool PronunciationsManager::exportPronunciationsForLanguageCode(const QString &languageCode, const QUrl &fileUrl)
{
    // A non-local URL fails without logging.
    if (!fileUrl.isLocalFile())
        return false;
    const PronunciationListPtr list = pronunciationsForLanguageCode(languageCode);
    const QVariantMap dictionary{{DictionaryLanguageCodeKey, languageCode},
                                 {PronunciationsKey, dictionaryArray(*list)}};
    const std::optional<PropertyList> plist = PropertyList::fromVariant(dictionary);
    Error error;
    // If fromVariant fails, `error` is still empty and the log shows no reason.
    if (!plist || !plist->writeFile(fileUrl.toLocalFile(), PropertyList::Format::Xml, &error)) {
        OV_LOG(QStringLiteral("Cannot export the pronunciations of '%1': %2").arg(languageCode, error.toString()));
        return false;
    }
    return true;
}

bool PronunciationsManager::writeList(const QString &languageCode, const PronunciationList &list) const
{
    const QString path = filePathForLanguageCode(languageCode);
    // Reporting success here lets synchronize clear the unsaved mark when there is no folder to
    // write to.
    if (m_directoryPath.isEmpty())
        return true; // no container: the store lives in memory only
    if (path.isEmpty()) {
        OV_LOG(QStringLiteral("Pronunciations of the language code '%1' cannot be stored in a file.").arg(languageCode));
        return false;
    }
    if (list.isEmpty()) {
        // An already missing file counts as deleted.
        if (!QFileInfo::exists(path) || QFile::remove(path))
            return true;
        OV_LOG(QStringLiteral("Cannot delete the pronunciations file %1.").arg(path));
        return false;
    }
    const std::optional<PropertyList> plist =
        PropertyList::fromVariant(QVariantMap{{PronunciationsKey, dictionaryArray(list)}});
    Error error;
    // The folder is created before each write, so a store folder deleted meanwhile is recreated; a
    // failure is logged through a locally built error.
    if (!QDir().mkpath(m_directoryPath))
        error = Error(QString(), 0, QStringLiteral("cannot create the folder %1").arg(m_directoryPath));
    else if (plist && plist->writeFile(path, PropertyList::Format::Xml, &error))
        return true;
    OV_LOG(QStringLiteral("Cannot write the pronunciations of '%1' to %2: %3")
               .arg(languageCode, path, error.toString()));
    return false;
}

bool PronunciationsManager::synchronize()
{
    QHash<QString, PronunciationListPtr> pending;
    {
        std::lock_guard lock(m_mutex);
        for (const QString &code : std::as_const(m_unsaved))
            pending.insert(code, m_lists.value(code, std::make_shared<const PronunciationList>()));
    }
    bool allWritten = true;
    QSet<QString> written;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (writeList(it.key(), *it.value()))
            written.insert(it.key());
        else
            allWritten = false;
    }
    std::lock_guard lock(m_mutex);
    for (const QString &code : std::as_const(written)) {
        // A list replaced while it was being written stays unsaved.
        if (m_lists.value(code) == pending.value(code))
            m_unsaved.remove(code);
    }
    return allWritten;
}

QSet<QString> PronunciationsManager::unsavedLanguageCodes() const
{
    std::lock_guard lock(m_mutex);
    // A copy is returned, so the caller's set does not change under later edits.
    return m_unsaved;
}

void PronunciationsManager::movePronunciationsIntoAppGroupContainerDirectoryIfNeeded()
{
    // An existing store folder wins: the earlier folder is moved only into a container that has
    // none.
    if (m_directoryPath.isEmpty() || QFileInfo::exists(m_directoryPath))
        return;
    const QString data = userDataDirectory();
    const QString legacy = data + QLatin1Char('/') + DirectoryName;
    if (data.isEmpty() || !QFileInfo(legacy).isDir())
        return;
    const QString parent = QFileInfo(m_directoryPath).absolutePath();
    // rename does not create missing folders, so the container's parent path is made first.
    if (!QDir().mkpath(parent) || !QDir().rename(legacy, m_directoryPath))
        OV_LOG(QStringLiteral("Cannot move the pronunciations folder %1 to %2.").arg(legacy, m_directoryPath));
}

} // namespace orvane
