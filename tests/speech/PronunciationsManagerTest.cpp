/*
 * Tests the pronunciation store kept per language code. Entries are set in memory, announced with
 * one change notification, and written to one property-list file per code only when synchronize
 * runs; a relaunch then reads them back from disk. The fixture points XDG_DATA_HOME at a temporary
 * folder, and relaunch builds a new manager whose DidChangeNotification posts are recorded in
 * m_posted. Imports merge a dictionary file into a language by original text and voice, ask the
 * delegate at most once, and reject unreadable or mismatched files with coded errors. A last test
 * reads lists on a second thread while the main thread replaces them.
 */
#include <gtest/gtest.h>

#include "app/SettingsController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/speech/SpeechTypes.h"
#include "speech/PronunciationsManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace orvane;
using namespace orvane::platform;

namespace {

// Identifiers built here differ only by their id, so two different ids count as two voices in the
// merge tests below.
OVVoiceIdentifierPtr voiceId(const QString &id)
{
    return OVVoiceIdentifier::create(id, QString(), 0, QStringLiteral("Voice"));
}

// A null voice makes the entry apply to every voice of its language, as the pronunciationsForVoice
// test shows.
PronunciationPtr entry(const QString &original, const QString &custom, OVVoiceIdentifierPtr voice = nullptr)
{
    return Pronunciation::create(original, custom, std::move(voice));
}

// Turns a list into comparable strings that keep its order, as "original=custom" plus "@id" when a
// voice is set: entry("Mr.", "mister", voiceId("v1")) gives "Mr.=mister@v1", and an empty custom
// text gives "ok=".
QStringList describe(const PronunciationList &list)
{
    QStringList out;
    for (const PronunciationPtr &p : list)
        out << p->originalText() + QLatin1Char('=') + p->customPronunciation() +
                   (p->voiceIdentifier() ? QLatin1Char('@') + p->voiceIdentifier()->cocoaVoiceId() : QString());
    return out;
}

/// A delegate that answers with a fixed action and counts the questions.
class ScriptedDelegate : public PronunciationsManagerDelegate {
public:
    explicit ScriptedDelegate(PronunciationsImportConflictAction answer) : answer(answer) {}
    PronunciationsImportConflictAction resolveActionOnImportConflictsFromURL(PronunciationsManager &,
                                                                             const QUrl &url) override
    {
        // Counting the calls lets tests prove the delegate is asked once per import, however many
        // entries conflict.
        ++questions;
        askedUrl = url;
        return answer;
    }
    PronunciationsImportConflictAction answer;
    int questions = 0;
    QUrl askedUrl;
};

/// A store over a temporary data folder ($XDG_DATA_HOME), with its own
/// notification centre recording what the store posts.
class PronunciationsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Both the flag and the value are kept, because an unset variable and an empty one differ;
        // TearDown unsets it again in the first case.
        m_hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_oldXdg = qgetenv("XDG_DATA_HOME");
        // This must come before relaunch, because the manager works out its store folder when it
        // is constructed, as the test without a data folder shows.
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
        relaunch();
    }
    void TearDown() override
    {
        // The manager goes first, so it is destroyed while the environment still points at the
        // temporary store.
        m_manager.reset();
        if (m_hadXdg)
            qputenv("XDG_DATA_HOME", m_oldXdg);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    // Simulates a restart of the app: the new manager knows only what is on disk, so edits that
    // were never synchronized are gone.
    void relaunch()
    {
        // The old manager is destroyed before the new one is built, so two managers never share
        // the store at the same time.
        m_manager.reset();
        m_manager = std::make_unique<PronunciationsManager>(m_center);
        m_posted.clear();
        // The old registration is tied to the destroyed manager as sender; the new one records
        // only what the new manager posts.
        m_center.removeObserver(this);
        m_center.addObserver(static_cast<const void *>(this), PronunciationsManager::DidChangeNotification,
                             m_manager.get(), [this](const Notification &n) { m_posted.push_back(n); });
    }

    // The store path the tests expect, built independently so that the manager's own path can be
    // checked against it.
    QString storeDir() const
    {
        return m_dir.path() + "/orvane/" + SettingsController::appGroupIdentifier() +
               "/Library/Application Support/CustomPronunciations";
    }

    /// Writes a dictionary file with the given root value and returns its URL.
    QUrl writeFile(const QString &name, const QVariant &root)
    {
        const QString path = m_dir.filePath(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(PropertyList::fromVariant(root)->writeFile(path, PropertyList::Format::Xml));
        return QUrl::fromLocalFile(path);
    }
    QUrl writeBytes(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }
    // Builds the root of an exchange file: the language code and the array of each entry's
    // dictionary form, the two keys that export writes.
    static QVariantMap dictionaryFile(const QString &language, const PronunciationList &list)
    {
        QVariantList array;
        for (const PronunciationPtr &p : list)
            array << p->dictionaryRepresentation();
        return {{"LanguageCode", language}, {"Pronunciations", array}};
    }

    QStringList stored(const QString &language) { return describe(*m_manager->pronunciationsForLanguageCode(language)); }

    QTemporaryDir m_dir;
    bool m_hadXdg = false;
    QByteArray m_oldXdg;
    // Declared before m_manager, so the centre outlives the manager that posts to it; m_dir is
    // destroyed last of all.
    NotificationCenter m_center;
    std::unique_ptr<PronunciationsManager> m_manager;
    std::vector<Notification> m_posted;
};

} // namespace

TEST_F(PronunciationsManagerTest, StoreFolderLiesInTheGroupContainer)
{
    EXPECT_EQ(m_manager->pronunciationsDirectoryPath(), storeDir());
    EXPECT_EQ(m_manager->filePathForLanguageCode("en"), storeDir() + "/en.plist");
    // Empty codes, dot names and codes with a slash give a null path, so no code can name a file
    // outside the store folder.
    for (const char *bad : {"", ".", "..", "../en", "a/b"})
        EXPECT_TRUE(m_manager->filePathForLanguageCode(QString::fromUtf8(bad)).isNull()) << bad;
}

TEST_F(PronunciationsManagerTest, SetWriteAndReadBack)
{
    EXPECT_TRUE(m_manager->pronunciationsForLanguageCode("en")->isEmpty());
    // The nullptr element is dropped: only two entries come back after the relaunch.
    m_manager->setPronunciations({entry("SQL", "sequel"), nullptr, entry("Mr.", "mister", voiceId("v1"))}, "en");
    ASSERT_EQ(m_posted.size(), 1u);
    // One notification for the whole list, and its userInfo names the language code that changed.
    EXPECT_EQ(m_posted[0].userInfo, (QVariantMap{{"PronunciationsLanguageCodeKey", "en"}}));
    EXPECT_EQ(m_manager->unsavedLanguageCodes(), QSet<QString>{"en"});
    EXPECT_FALSE(QFile::exists(storeDir() + "/en.plist")); // written only when synchronized

    EXPECT_TRUE(m_manager->synchronize());
    EXPECT_TRUE(m_manager->unsavedLanguageCodes().isEmpty());
    const auto file = PropertyList::readFile(storeDir() + "/en.plist");
    ASSERT_TRUE(file.has_value());
    // The store file holds only the entry array; unlike an export, it has no LanguageCode key.
    EXPECT_EQ(file->toDictionary().keys(), QStringList{"Pronunciations"});
    // An entry without a voice is written without a voice key, just as its dictionary form has
    // none.
    EXPECT_EQ(file->value("Pronunciations").at(0).toVariant(),
              (QVariantMap{{"OriginalText", "SQL"}, {"CustomPronunciation", "sequel"}}));

    // After the relaunch, the entries come back from disk in their original order, and the voice
    // of the second one is restored.
    relaunch();
    EXPECT_EQ(stored("en"), (QStringList{"SQL=sequel", "Mr.=mister@v1"}));
}

TEST_F(PronunciationsManagerTest, EmptyListDeletesTheFile)
{
    m_manager->setPronunciations({entry("a", "b")}, "en");
    ASSERT_TRUE(m_manager->synchronize());
    ASSERT_TRUE(QFile::exists(storeDir() + "/en.plist"));
    // An empty list still marks the code unsaved; synchronize then removes the file instead of
    // writing an empty one.
    m_manager->setPronunciations({}, "en");
    EXPECT_EQ(m_manager->unsavedLanguageCodes(), QSet<QString>{"en"});
    EXPECT_TRUE(m_manager->synchronize());
    EXPECT_FALSE(QFile::exists(storeDir() + "/en.plist"));
}

TEST_F(PronunciationsManagerTest, DamagedStoreFilesGiveEmptyListsOrTheUsableEntries)
{
    QDir().mkpath(storeDir());
    const auto put = [&](const QString &code, const QByteArray &bytes) {
        QFile file(storeDir() + "/" + code + ".plist");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Each code gets its own kind of damage: bytes that are no property list, a Pronunciations
    // value that is not an array, an array root, and a binary file with mixed entries.
    put("aa", "not a property list at all");
    put("bb", QByteArray("<?xml version=\"1.0\"?><plist><dict><key>Pronunciations</key><string>x</string></dict></plist>"));
    put("cc", *PropertyList::fromVariant(QVariantList{1, 2})->toXml());
    // Of these four entries, only the dictionary with an OriginalText survives; its missing custom
    // text reads as empty, which gives "ok=".
    put("dd", *PropertyList::fromVariant(QVariantMap{
                  {"Pronunciations", QVariantList{QVariantMap{{"CustomPronunciation", "no original"}}, "string",
                                                  QVariantMap{{"OriginalText", "ok"}}, 7}}})
                   ->toBinary());
    QDir().mkpath(storeDir() + "/ee.plist"); // a folder where the file should be
    for (const char *code : {"aa", "bb", "cc", "ee"})
        EXPECT_TRUE(m_manager->pronunciationsForLanguageCode(code)->isEmpty()) << code;
    EXPECT_EQ(stored("dd"), QStringList{"ok="});
    // Reading damaged files changes nothing, so no notification is posted.
    EXPECT_TRUE(m_posted.empty());
}

TEST_F(PronunciationsManagerTest, UnwritableFileKeepsTheEditsUnsaved)
{
    // A file where the store folder should be: nothing can be written into it.
    QDir().mkpath(QFileInfo(storeDir()).absolutePath());
    {
        // A plain file where the store folder belongs makes it impossible to create that folder or
        // write anything into it.
        QFile blocker(storeDir());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    m_manager->setPronunciations({entry("a", "b")}, "en");
    // The failed write is reported, the code stays unsaved and the entries stay in memory, so
    // nothing is lost before a later attempt.
    EXPECT_FALSE(m_manager->synchronize());
    EXPECT_EQ(m_manager->unsavedLanguageCodes(), QSet<QString>{"en"});
    EXPECT_EQ(stored("en"), QStringList{"a=b"});

    // Once the way is clear, the next synchronize writes the kept edits.
    ASSERT_TRUE(QFile::remove(storeDir()));
    EXPECT_TRUE(m_manager->synchronize());
    EXPECT_TRUE(m_manager->unsavedLanguageCodes().isEmpty());
    relaunch();
    EXPECT_EQ(stored("en"), QStringList{"a=b"});
}

TEST_F(PronunciationsManagerTest, UndeletableFileKeepsTheEmptyListUnsaved)
{
    QDir().mkpath(storeDir() + "/en.plist/inside"); // a non-empty folder cannot be removed as a file
    m_manager->setPronunciations({}, "en");
    // When removing the file fails, synchronize reports false and keeps the code unsaved, so the
    // deletion is tried again later.
    EXPECT_FALSE(m_manager->synchronize());
    EXPECT_EQ(m_manager->unsavedLanguageCodes(), QSet<QString>{"en"});
}

TEST_F(PronunciationsManagerTest, CodesThatCannotNameAFileStayInMemory)
{
    // The code contains path separators, so it has no file path, and synchronize reports false
    // because this code can never be written.
    m_manager->setPronunciations({entry("a", "b")}, "../../escape");
    EXPECT_FALSE(m_manager->synchronize());
    EXPECT_EQ(m_manager->unsavedLanguageCodes(), QSet<QString>{"../../escape"});
    EXPECT_EQ(stored("../../escape"), QStringList{"a=b"});
    // Neither place the code could point to outside the store has been written.
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/orvane/escape.plist"));
    EXPECT_FALSE(QFile::exists(QFileInfo(storeDir()).absolutePath() + "/../escape.plist"));
}

TEST_F(PronunciationsManagerTest, WithoutADataFolderNothingIsReadOrWritten)
{
    // HOME is saved too, since the data folder would otherwise be derived from it; with both unset
    // there is no data folder at all.
    const QByteArray home = qgetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("HOME");
    PronunciationsManager homeless(m_center);
    // Both variables are restored right after construction, yet the path stays null: the manager
    // fixed it when it was built.
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
    EXPECT_TRUE(homeless.pronunciationsDirectoryPath().isNull());
    homeless.setPronunciations({entry("a", "b")}, "en");
    // With no folder, synchronize has nothing it could write, returns true, and the entries still
    // live in memory.
    EXPECT_TRUE(homeless.synchronize());
    EXPECT_EQ(describe(*homeless.pronunciationsForLanguageCode("en")), QStringList{"a=b"});
}

TEST_F(PronunciationsManagerTest, PronunciationsForVoiceKeepsTheLanguageAndTheVoiceLimit)
{
    SpeechVoiceDescription description;
    description.spec = {fourCharCode("espk"), 0};
    description.name = "Voice";
    description.localeIdentifier = "en_US";
    const TTSVoicePtr voice = TTSVoice::create(description, "v1");
    ASSERT_TRUE(voice);
    // The voice's language comes from its locale: en_US gives "en".
    ASSERT_EQ(voice->languageCode(), "en");

    m_manager->setPronunciations({entry("a", "all"), entry("b", "mine", voiceId("v1")), entry("c", "other", voiceId("v2")),
                                  entry("d", "all again")},
                                 "en");
    m_manager->setPronunciations({entry("x", "german")}, "de");
    // Only entries for all voices and entries for v1 are kept, in stored order; the v2 entry and
    // the German list are left out.
    EXPECT_EQ(describe(m_manager->pronunciationsForVoice(voice)), (QStringList{"a=all", "b=mine@v1", "d=all again"}));

    // Without a locale the voice has no language, so no list matches it.
    description.localeIdentifier.clear();
    EXPECT_TRUE(m_manager->pronunciationsForVoice(TTSVoice::create(description, "v1")).isEmpty());
    EXPECT_TRUE(m_manager->pronunciationsForVoice(nullptr).isEmpty());
}

TEST_F(PronunciationsManagerTest, MovesTheEarlierFolderIntoTheContainerOnce)
{
    // The earlier store sat directly under the data folder, outside the group container.
    const QString legacy = m_dir.path() + "/orvane/CustomPronunciations";
    QDir().mkpath(legacy);
    ASSERT_TRUE(PropertyList::fromVariant(QVariantMap{{"Pronunciations", QVariantList{QVariantMap{{"OriginalText", "old"}}}}})
                    ->writeFile(legacy + "/en.plist", PropertyList::Format::Xml));
    // The folder is moved rather than copied: the old place disappears and its file becomes the
    // container's store.
    m_manager->movePronunciationsIntoAppGroupContainerDirectoryIfNeeded();
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_EQ(stored("en"), QStringList{"old="});

    // With a store folder in place, a folder left at the old place stays there.
    QDir().mkpath(legacy);
    // A store folder now exists, so the second call leaves the new folder at the old place
    // untouched.
    m_manager->movePronunciationsIntoAppGroupContainerDirectoryIfNeeded();
    EXPECT_TRUE(QFileInfo::exists(legacy));
}

// --- Dictionary files ------------------------------------------------------------

TEST_F(PronunciationsManagerTest, ExportThenImportIntoAnEmptyLanguage)
{
    // GUI has an empty custom text and a voice, which shows that both survive the export as
    // "GUI=@v1".
    m_manager->setPronunciations({entry("SQL", "sequel"), entry("GUI", QString(), voiceId("v1"))}, "en");
    const QUrl url = QUrl::fromLocalFile(m_dir.filePath("words.ovdic"));
    ASSERT_TRUE(m_manager->exportPronunciationsForLanguageCode("en", url));
    const auto file = PropertyList::readFile(url.toLocalFile());
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->toDictionary().keys(), (QStringList{"LanguageCode", "Pronunciations"}));
    EXPECT_EQ(file->value("LanguageCode").toString(), "en");

    // The relaunch drops the unsynchronized entries, so the import goes into an empty language.
    relaunch();
    Error error;
    ASSERT_TRUE(m_manager->importPronunciationsForLanguageCode("en", url, &error));
    EXPECT_EQ(stored("en"), (QStringList{"SQL=sequel", "GUI=@v1"}));
    // An import is only set in memory: it marks the code unsaved and posts once, just as
    // setPronunciations does.
    EXPECT_EQ(m_manager->unsavedLanguageCodes(), QSet<QString>{"en"});
    EXPECT_EQ(m_posted.size(), 1u);

    // Export fails when the target folder is missing or the URL is not a local file.
    EXPECT_FALSE(m_manager->exportPronunciationsForLanguageCode("en", QUrl::fromLocalFile(m_dir.path() + "/no/such/dir/x.ovdic")));
    EXPECT_FALSE(m_manager->exportPronunciationsForLanguageCode("en", QUrl("https://example.com/x.ovdic")));
}

TEST_F(PronunciationsManagerTest, ImportMergesByTextAndVoice)
{
    m_manager->setPronunciations({entry("a", "1"), entry("b", "2", voiceId("v1"))}, "en");
    // Only the import's own notification is counted from here on.
    m_posted.clear();
    ScriptedDelegate delegate(PronunciationsImportConflictActionReplace);
    m_manager->setDelegate(&delegate);

    // Equal entries are dropped silently; the same text for another voice is added;
    // a new text is added as often as the file holds it.
    const QUrl url = writeFile("merge.ovdic", dictionaryFile("en", {entry("a", "1"), entry("b", "2", voiceId("v1")),
                                                                  entry("a", "1", voiceId("v1")), entry("new", "n"),
                                                                  entry("new", "n")}));
    ASSERT_TRUE(m_manager->importPronunciationsForLanguageCode("en", url));
    // "new" appears twice because the file's entries are compared only with the stored ones, not
    // with each other, and "a" for v1 is a different voice from "a" for all voices.
    EXPECT_EQ(stored("en"), (QStringList{"a=1", "b=2@v1", "a=1@v1", "new=n", "new=n"}));
    // Equal entries are not conflicts, so the delegate is never asked.
    EXPECT_EQ(delegate.questions, 0);
    EXPECT_EQ(m_posted.size(), 1u);

    // A file whose entries all equal stored ones changes nothing but is still set again.
    m_posted.clear();
    const QUrl same = writeFile("same.ovdic", dictionaryFile("en", {entry("a", "1")}));
    ASSERT_TRUE(m_manager->importPronunciationsForLanguageCode("en", same));
    // The import changed nothing, yet the list is set again and a notification is still posted.
    EXPECT_EQ(stored("en").size(), 5);
    EXPECT_EQ(m_posted.size(), 1u);
}

TEST_F(PronunciationsManagerTest, ConflictsAskTheDelegateOnce)
{
    const PronunciationList original{entry("a", "1"), entry("b", "2", voiceId("v1")), entry("c", "3")};
    const QUrl url = writeFile("conflicts.ovdic", dictionaryFile("en", {entry("a", "one"), entry("z", "new"),
                                                                        entry("b", "two", voiceId("v1"))}));
    // Each row gives the delegate's answer, whether the import returns true, and the list expected
    // after it. Replace swaps a and b in place and appends z; Skip keeps a and b but still appends
    // z; Cancel changes nothing; the unknown value 99 acts like Skip.
    const struct {
        PronunciationsImportConflictAction answer;
        bool succeeds;
        QStringList expected;
    } rows[] = {
        {PronunciationsImportConflictActionReplace, true, {"a=one", "b=two@v1", "c=3", "z=new"}},
        {PronunciationsImportConflictActionSkip, true, {"a=1", "b=2@v1", "c=3", "z=new"}},
        {PronunciationsImportConflictActionCancel, false, {"a=1", "b=2@v1", "c=3"}},
        {PronunciationsImportConflictAction(99), true, {"a=1", "b=2@v1", "c=3", "z=new"}},
    };
    for (const auto &row : rows) {
        // Each row starts from a new manager with the original list on disk, so with Cancel,
        // unsavedLanguageCodes can show that nothing was set.
        relaunch();
        m_manager->setPronunciations(original, "en");
        ASSERT_TRUE(m_manager->synchronize());
        m_posted.clear();
        ScriptedDelegate delegate(row.answer);
        m_manager->setDelegate(&delegate);
        Error error;
        EXPECT_EQ(m_manager->importPronunciationsForLanguageCode("en", url, &error), row.succeeds) << row.answer;
        // Two conflicts, a and b, but only one question for the whole file.
        EXPECT_EQ(delegate.questions, 1) << row.answer;
        EXPECT_EQ(delegate.askedUrl, url);
        EXPECT_EQ(stored("en"), row.expected) << row.answer;
        if (!row.succeeds) {
            EXPECT_EQ(error.domain, "PronunciationsErrorDomain");
            // A cancelled import fails with its own code, 40043, distinct from the file errors of
            // the later test.
            EXPECT_EQ(error.code, 40043);
            EXPECT_TRUE(m_posted.empty());
            EXPECT_TRUE(m_manager->unsavedLanguageCodes().isEmpty());
        }
    }
}

TEST_F(PronunciationsManagerTest, VoicesAreTheSameByTheirOwnEquality)
{
    // Another voice id but the same synthesizer voice is the same voice: a conflict.
    const auto bySynth = [](const QString &id) { return OVVoiceIdentifier::create(id, "espk", 7, "Voice"); };
    m_manager->setPronunciations({entry("a", "1", bySynth("x")), entry("a", "2", voiceId("other"))}, "en");
    ScriptedDelegate delegate(PronunciationsImportConflictActionReplace);
    m_manager->setDelegate(&delegate);
    const QUrl url = writeFile("v.ovdic", dictionaryFile("en", {entry("a", "3", bySynth("y")), entry("a", "4", bySynth("z"))}));
    // a@y meets a@x and replaces it with "a=3@y"; then a@z meets that replacement and makes it
    // "a=4@z"; the entry for "other" is left alone.
    ASSERT_TRUE(m_manager->importPronunciationsForLanguageCode("en", url));
    EXPECT_EQ(delegate.questions, 1);
    // The second import entry meets the first one's replacement, again the same voice.
    EXPECT_EQ(stored("en"), (QStringList{"a=4@z", "a=2@other"}));
}

TEST_F(PronunciationsManagerTest, WithoutADelegateConflictsKeepTheStoredEntries)
{
    m_manager->setPronunciations({entry("a", "1")}, "en");
    {
        ScriptedDelegate gone(PronunciationsImportConflictActionReplace);
        m_manager->setDelegate(&gone);
    } // a delegate that goes away is no longer asked
    // The manager's delegate reference was cleared when the delegate was destroyed.
    EXPECT_EQ(m_manager->delegate(), nullptr);
    const QUrl url = writeFile("c.ovdic", dictionaryFile("en", {entry("a", "2")}));
    // With no delegate to ask, the import still succeeds, and the conflicting stored entry "a=1"
    // is kept.
    EXPECT_TRUE(m_manager->importPronunciationsForLanguageCode("en", url));
    EXPECT_EQ(stored("en"), QStringList{"a=1"});
}

TEST_F(PronunciationsManagerTest, HostileAndWrongFilesGiveTheImportErrors)
{
    // Both languages are synchronized first, so the final checks show that no failed import marked
    // a code unsaved or touched another language.
    m_manager->setPronunciations({entry("a", "1")}, "en");
    m_manager->setPronunciations({entry("g", "7")}, "de");
    ASSERT_TRUE(m_manager->synchronize());
    m_posted.clear();
    QDir().mkpath(m_dir.filePath("folder.ovdic"));
    // Five thousand nested array openings for the "deep nesting" row.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<array>";
    // The length is given explicitly, so all twelve bytes are kept: a binary header with nothing
    // after it.
    const QByteArray binaryHeader("bplist00\xff\xff\xff\xff", 12);

    const struct {
        const char *name;
        QUrl url;
        int64_t code;
        // Marks the rows whose error text must say the file is too large.
        bool overLimits = false;
    } rows[] = {
        {"missing file", QUrl::fromLocalFile(m_dir.filePath("none.ovdic")), 40042},
        {"folder", QUrl::fromLocalFile(m_dir.filePath("folder.ovdic")), 40042},
        {"not a file URL", QUrl("https://example.com/x.ovdic"), 40042},
        {"device", QUrl::fromLocalFile("/dev/zero"), 40042},
        {"empty file", writeBytes("empty.ovdic", {}), 40042},
        {"garbage", writeBytes("garbage.ovdic", "\x00\x01\x02garbage<plist>"), 40042},
        {"truncated binary", writeBytes("bin.ovdic", binaryHeader), 40042},
        {"deep nesting", writeBytes("deep.ovdic", "<?xml version=\"1.0\"?><plist>" + deep), 40042, true},
        {"more values than a property list may hold",
         writeBytes("many.ovdic", "<plist><dict><key>LanguageCode</key><string>en</string><key>Pronunciations</key><array>"
                                      + QByteArray("<dict/>").repeated(PropertyList::maxNodes) + "</array></dict></plist>"),
         40042, true},
        {"array root", writeFile("array.ovdic", QVariantList{"en"}), 40042},
        {"other language", writeFile("de.ovdic", dictionaryFile("de", {entry("a", "x")})), 40041},
        {"no language", writeFile("nolang.ovdic", QVariantMap{{"Pronunciations", QVariantList{}}}), 40041},
        {"language of another type", writeFile("num.ovdic", QVariantMap{{"LanguageCode", 5}}), 40041},
        {"language by case only", writeFile("EN.ovdic", dictionaryFile("EN", {})), 40041},
    };
    for (const auto &row : rows) {
        Error error;
        EXPECT_FALSE(m_manager->importPronunciationsForLanguageCode("en", row.url, &error)) << row.name;
        EXPECT_EQ(error.domain, "PronunciationsErrorDomain") << row.name;
        EXPECT_EQ(error.code, row.code) << row.name;
        // A text the user can act on, naming the file; never "Unknown error".
        EXPECT_TRUE(error.description.contains(row.url.fileName())) << row.name << ": " << error.toString().toStdString();
        EXPECT_EQ(error.description.contains("too large"), row.overLimits) << row.name << ": " << error.description.toStdString();
        // Without an error argument, the import must fail the same way and must not need somewhere
        // to write the error.
        EXPECT_FALSE(m_manager->importPronunciationsForLanguageCode("en", row.url)) << row.name; // no error argument
    }
    // No failed import changed either language or posted anything.
    EXPECT_EQ(stored("en"), QStringList{"a=1"});
    EXPECT_EQ(stored("de"), QStringList{"g=7"});
    EXPECT_TRUE(m_manager->unsavedLanguageCodes().isEmpty());
    EXPECT_TRUE(m_posted.empty());
}

TEST_F(PronunciationsManagerTest, MalformedEntriesOfAnImportAreLeftOut)
{
    m_manager->setPronunciations({entry("a", "1")}, "de");
    ASSERT_TRUE(m_manager->synchronize());
    m_posted.clear();
    // A Pronunciations value that is not an array gives no entries to merge.
    const QUrl notArray = writeFile("x.ovdic", QVariantMap{{"LanguageCode", "en"}, {"Pronunciations", "abc"}});
    // Nothing to merge into an empty language: success without a change.
    EXPECT_TRUE(m_manager->importPronunciationsForLanguageCode("en", notArray));
    EXPECT_TRUE(m_posted.empty());

    // Only dictionaries with a string OriginalText survive. The "ok" entry keeps an empty custom
    // text and no voice, because its custom text and voice are not usable; the bracketed text is
    // kept exactly as written.
    const QUrl mixed = writeFile(
        "y.ovdic",
        QVariantMap{{"LanguageCode", "en"},
                    {"Pronunciations",
                     QVariantList{42, "text", QVariantList{}, QVariantMap{{"OriginalText", QVariantMap{}}},
                                  QVariantMap{{"OriginalText", "ok"}, {"CustomPronunciation", QVariantList{1}},
                                              {"VoiceIdentifier", QVariantMap{{"Bogus", 1}}}},
                                  QVariantMap{{"OriginalText", "[[slnc 500]]"}, {"CustomPronunciation", "[[slnc 500]]"}}}}});
    EXPECT_TRUE(m_manager->importPronunciationsForLanguageCode("en", mixed));
    EXPECT_EQ(stored("en"), (QStringList{"ok=", "[[slnc 500]]=[[slnc 500]]"}));
    // An import into "en" leaves the "de" list and its saved state alone.
    EXPECT_EQ(stored("de"), QStringList{"a=1"});
    EXPECT_EQ(m_manager->unsavedLanguageCodes(), QSet<QString>{"en"});
}

TEST_F(PronunciationsManagerTest, ManyEntriesOfOneTextMergeWithoutWalkingTheList)
{
    // Thousands of entries sharing one original text, each for its own voice:
    // each is found through the index, and every one is appended.
    m_manager->setPronunciations({entry("the", "thee")}, "en");
    PronunciationList many;
    for (int i = 0; i < 20000; ++i)
        many << entry("the", "x", voiceId(QStringLiteral("voice%1").arg(i)));
    // The last entry conflicts with the voice0 entry, which sits at index 1 after the stored "the"
    // entry that has no voice.
    many << entry("the", "again", voiceId("voice0"));
    ScriptedDelegate delegate(PronunciationsImportConflictActionReplace);
    m_manager->setDelegate(&delegate);
    ASSERT_TRUE(m_manager->importPronunciationsForLanguageCode("en", writeFile("many.ovdic", dictionaryFile("en", many))));
    const PronunciationListPtr list = m_manager->pronunciationsForLanguageCode("en");
    // The stored entry plus 20000 appended ones; the conflict replaced an entry instead of adding
    // one.
    ASSERT_EQ(list->size(), 20001);
    // The replacement takes the place of the voice0 entry, so the order of the list is kept.
    EXPECT_EQ(list->at(1)->customPronunciation(), "again");
    EXPECT_EQ(delegate.questions, 1);
}

// --- Threads --------------------------------------------------------------------

TEST_F(PronunciationsManagerTest, ReadersOnAnotherThreadSeeWholeLists)
{
    // The main thread replaces the list with lists whose every entry carries the
    // list's generation; a reader thread must only ever see one generation per list.
    SpeechVoiceDescription description;
    description.spec = {fourCharCode("espk"), 0};
    description.localeIdentifier = "en_US";
    const TTSVoicePtr voice = TTSVoice::create(description, "v1");

    // Shared by both threads: stop ends the reader, torn counts inconsistent lists, and reads
    // proves that the reader ran.
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const PronunciationList forVoice = m_manager->pronunciationsForVoice(voice);
            const PronunciationListPtr whole = m_manager->pronunciationsForLanguageCode("en");
            for (const PronunciationList *list : {&forVoice, whole.get()}) {
                for (const PronunciationPtr &p : *list) {
                    // A list is torn if any entry's custom text differs from the first one's, or
                    // if its size does not fit its generation; generation g holds g % 7 + 1
                    // entries, so generation 10 holds 4 entries, each "10".
                    if (p->customPronunciation() != list->front()->customPronunciation() ||
                        list->size() != list->front()->customPronunciation().toInt() % 7 + 1)
                        ++torn;
                }
            }
            // First loads racing with the main thread's lists for the same codes.
            (void)m_manager->pronunciationsForLanguageCode(QStringLiteral("l%1").arg(reads % 300));
            ++reads;
        }
    });
    for (int generation = 0; generation < 3000; ++generation) {
        PronunciationList list;
        for (int i = 0; i <= generation % 7; ++i)
            list << entry(QStringLiteral("w%1").arg(i), QString::number(generation));
        m_manager->setPronunciations(list, "en");
        // Every tenth generation sets one of l0 to l299, so all 300 codes are set while the reader
        // may be loading them for the first time.
        if (generation % 10 == 0)
            m_manager->setPronunciations({entry("set", "by main")}, QStringLiteral("l%1").arg(generation / 10));
        // Every hundredth generation also writes to disk while the reader runs.
        if (generation % 100 == 0)
            m_manager->synchronize();
    }
    // The reader must have run at least 100 times, so the check does not pass merely because the
    // reader never ran.
    while (reads.load() < 100)
        std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    // Generation 2999 is the last one set: 2999 % 7 is 3, so its list has 4 entries.
    EXPECT_EQ(m_manager->pronunciationsForLanguageCode("en")->size(), 2999 % 7 + 1);
    for (int i = 0; i < 300; ++i) // a load on the reader thread never replaced a list set meanwhile
        EXPECT_EQ(stored(QStringLiteral("l%1").arg(i)), QStringList{"set=by main"}) << i;
}
