/*
 * Tests a per-domain key-value store that is written as a property-list file under the user's
 * config folder. The fixture points XDG_CONFIG_HOME and HOME into a temporary folder, so each test
 * reads and writes only there, and TearDown puts both variables back. The tests cover several
 * things: values surviving into a fresh instance, stored values winning over registered ones,
 * conversions by the typed getters, change signals and refused values, failed writes, damaged
 * files, and which domain names get a file.
 */
#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace orvane::platform;

namespace {

/// Points XDG_CONFIG_HOME (and HOME) at a temporary folder for the test's life.
class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // qgetenv gives an empty array both when the variable is unset and when it is set to
        // empty, so m_hadXdg records which case applied and TearDown can restore it exactly.
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        m_hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_oldHome = qgetenv("HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("HOME", m_dir.filePath(QStringLiteral("home")).toLocal8Bit());
    }
    void TearDown() override
    {
        if (m_hadXdg)
            qputenv("XDG_CONFIG_HOME", m_oldXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
        qputenv("HOME", m_oldHome);
    }
    QString configFile(const QString &domain) const
    {
        // The path the tests expect a domain to use: config/orvane/<domain>.plist under the
        // temporary folder.
        return m_dir.filePath(QStringLiteral("config/orvane/") + domain + QStringLiteral(".plist"));
    }
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        // Creates any missing parent folders, so a test can plant a file before any store has made
        // its folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldXdg;
    QByteArray m_oldHome;
    bool m_hadXdg = false;
};

} // namespace

TEST_F(UserDefaultsTest, valuesPersistInTheDomainFile)
{
    const QDateTime date(QDate(2026, 12, 14), QTime(10, 30), QTimeZone::utc());
    const QVariantMap map{{QStringLiteral("OVDefaultRate"), 200.5}, {QStringLiteral("list"), QVariantList{1, "a"}}};
    {
        UserDefaults defaults(QStringLiteral("TEAM.com.quillfen.orvane"));
        EXPECT_EQ(defaults.filePath(), configFile(QStringLiteral("TEAM.com.quillfen.orvane")));
        EXPECT_TRUE(defaults.setBool(QStringLiteral("flag"), true));
        // Stored from an int, it reads back as qint64 (see the check on `int` further down).
        EXPECT_TRUE(defaults.setObject(QStringLiteral("int"), 42)); // int is widened
        EXPECT_TRUE(defaults.setDouble(QStringLiteral("double"), 0.7));
        EXPECT_TRUE(defaults.setString(QStringLiteral("text"), QStringLiteral("grüße")));
        // The literal begins with a NUL, so its length of 2 is given explicitly.
        EXPECT_TRUE(defaults.setObject(QStringLiteral("data"), QByteArray("\x00\x01", 2)));
        EXPECT_TRUE(defaults.setObject(QStringLiteral("date"), date));
        EXPECT_TRUE(defaults.setObject(QStringLiteral("array"), QStringList{QStringLiteral("en"), QStringLiteral("de")}));
        EXPECT_TRUE(defaults.setObject(QStringLiteral("dict"), map));
    }
    const QByteArray bytes = orvane::test::readFile(configFile(QStringLiteral("TEAM.com.quillfen.orvane")));
    // The file must be an XML property list; on failure its first 40 bytes are printed.
    EXPECT_TRUE(bytes.startsWith("<?xml")) << bytes.left(40).toStdString();
    // Masking with the group and other read bits must leave no bits set: only the owner may read
    // the file.
    EXPECT_EQ(QFileInfo(configFile(QStringLiteral("TEAM.com.quillfen.orvane"))).permissions()
                  & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());

    UserDefaults again(QStringLiteral("TEAM.com.quillfen.orvane"));
    EXPECT_TRUE(again.boolForKey(QStringLiteral("flag")));
    EXPECT_EQ(again.objectForKey(QStringLiteral("int")), QVariant(qint64(42)));
    EXPECT_EQ(again.doubleForKey(QStringLiteral("double")), 0.7);
    // floatForKey narrows the stored double, so it must equal the float literal 0.7f.
    EXPECT_EQ(again.floatForKey(QStringLiteral("double")), 0.7f);
    EXPECT_EQ(again.stringForKey(QStringLiteral("text")), QStringLiteral("grüße"));
    EXPECT_EQ(again.dataForKey(QStringLiteral("data")), QByteArray("\x00\x01", 2));
    EXPECT_EQ(again.objectForKey(QStringLiteral("date")).toDateTime(), date);
    EXPECT_EQ(again.arrayForKey(QStringLiteral("array")), (QVariantList{QStringLiteral("en"), QStringLiteral("de")}));
    EXPECT_EQ(again.dictionaryForKey(QStringLiteral("dict")).value(QStringLiteral("OVDefaultRate")).toDouble(), 200.5);
    // The value read after a restart equals the one read before it.
    UserDefaults third(QStringLiteral("other"));
    third.setObject(QStringLiteral("dict"), map);
    EXPECT_EQ(third.objectForKey(QStringLiteral("dict")), again.objectForKey(QStringLiteral("dict")));
}

// Registered defaults act as a fallback behind stored values and are never part of the persistent
// domain.
TEST_F(UserDefaultsTest, lookupOrderAndTypedGetters)
{
    UserDefaults defaults(QStringLiteral("lookup"));
    defaults.registerDefaults({{QStringLiteral("OVIsFirstLaunchKey"), true},
                               {QStringLiteral("OVActiveLanguageCodes"), QVariantList{}}});
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("OVIsFirstLaunchKey")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("NumberPagesWhenPrinting"))); // absent: false
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("NumberPagesWhenPrinting")).isValid());
    // An empty list is still a present, valid value, unlike a key that was never set or
    // registered.
    EXPECT_TRUE(defaults.objectForKey(QStringLiteral("OVActiveLanguageCodes")).isValid());

    defaults.setBool(QStringLiteral("OVIsFirstLaunchKey"), false);
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("OVIsFirstLaunchKey")));
    EXPECT_FALSE(defaults.persistentDomain().isEmpty());
    defaults.removeObject(QStringLiteral("OVIsFirstLaunchKey"));
    // Removing the stored false uncovers the registered true again.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("OVIsFirstLaunchKey"))); // the registered value again
    EXPECT_TRUE(defaults.persistentDomain().isEmpty());
    // With nothing stored, the representation holds just the two registered keys.
    EXPECT_EQ(defaults.dictionaryRepresentation().size(), 2);

    // One stored value and what each typed getter must make of it.
    struct Row {
        const char *name;
        QVariant stored;
        bool asBool;
        qint64 asInteger;
        double asDouble;
        QString asString;
    };
    // Cases worth noting: 3.75 truncates to the integer 3; "YES" is true but not a number, so its
    // integer is 0; " 12 " parses despite its spaces; 1e300 saturates to the qint64 maximum; a
    // list has no string form.
    const Row rows[] = {
        {"number", 3.75, true, 3, 3.75, "3.75"},
        {"zero", 0, false, 0, 0, "0"},
        {"YES text", QStringLiteral("YES"), true, 0, 0, "YES"},
        {"numeric text", QStringLiteral(" 12 "), true, 12, 12, " 12 "},
        {"plain text", QStringLiteral("hello"), false, 0, 0, "hello"},
        {"huge double", 1e300, true, std::numeric_limits<qint64>::max(), 1e300, "1e+300"},
        {"array", QVariantList{1}, false, 0, 0, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Every row overwrites the same key "k", so each row's getters see only that row's value.
        ASSERT_TRUE(defaults.setObject(QStringLiteral("k"), row.stored));
        EXPECT_EQ(defaults.boolForKey(QStringLiteral("k")), row.asBool);
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("k")), row.asInteger);
        EXPECT_EQ(defaults.doubleForKey(QStringLiteral("k")), row.asDouble);
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("k")), row.asString);
    }
    // After the loop "k" holds the list {1}, which is neither data nor a dictionary.
    EXPECT_TRUE(defaults.dataForKey(QStringLiteral("k")).isNull());
    EXPECT_TRUE(defaults.dictionaryForKey(QStringLiteral("k")).isEmpty());
}

TEST_F(UserDefaultsTest, oneSignalPerChangedKeyAndRefusedValues)
{
    UserDefaults defaults(QStringLiteral("signals"));
    QStringList changed;
    QObject::connect(&defaults, &UserDefaults::valueChanged, [&](const QString &key) { changed << key; });
    defaults.setInteger(QStringLiteral("a"), 1);
    defaults.setInteger(QStringLiteral("a"), 1); // same value: no change
    defaults.setInteger(QStringLiteral("b"), 2);
    // Removing a key that exists signals it; removing the absent "never" on the next line does
    // not.
    defaults.removeObject(QStringLiteral("b"));
    defaults.removeObject(QStringLiteral("never"));
    // The second set of "a" to the same 1 added nothing.
    EXPECT_EQ(changed, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b")}));

    // Not a property-list value: refused, nothing stored, nothing announced.
    EXPECT_FALSE(defaults.setObject(QStringLiteral("point"), QPoint(1, 2)));
    // A list is refused as a whole when any element is not a property-list value.
    EXPECT_FALSE(defaults.setObject(QStringLiteral("list"), QVariantList{QPoint(1, 2)}));
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("point")).isValid());
    // Still the three changes from above: the refused calls signalled nothing.
    EXPECT_EQ(changed.size(), 3);
}

// A write that cannot reach the disk must return false, leave memory at the last saved state and
// signal nothing.
TEST_F(UserDefaultsTest, aWriteThatFailsIsReportedAndNothingIsKept)
{
    UserDefaults defaults(QStringLiteral("unwritable"));
    // Stored while the file can still be written; this is the state that must survive the failures
    // below.
    ASSERT_TRUE(defaults.setInteger(QStringLiteral("kept"), 1));
    QStringList changed;
    QObject::connect(&defaults, &UserDefaults::valueChanged, [&](const QString &key) { changed << key; });
    // A folder where the file goes: no write can replace it.
    QFile::remove(defaults.filePath());
    // A folder with a child now sits where the file goes, so a write can neither create nor
    // replace the file.
    ASSERT_TRUE(QDir().mkpath(defaults.filePath() + QStringLiteral("/blocked")));
    EXPECT_FALSE(defaults.setInteger(QStringLiteral("kept"), 2));
    EXPECT_FALSE(defaults.setInteger(QStringLiteral("new"), 3));
    EXPECT_FALSE(defaults.removeObject(QStringLiteral("kept")));
    // Neither the 2 for "kept", the new key nor the removal took effect in memory.
    EXPECT_EQ(defaults.persistentDomain(), (QVariantMap{{QStringLiteral("kept"), qint64(1)}}));
    EXPECT_TRUE(changed.isEmpty());
    // Nothing left beside it.
    EXPECT_EQ(QDir(QFileInfo(defaults.filePath()).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("unwritable.plist")});
}

// A file that cannot be read as a dictionary reads as empty and stays untouched until the first
// write moves it aside.
TEST_F(UserDefaultsTest, damagedFileIsKeptUntilTheNextChange)
{
    struct Row {
        const char *name;
        QByteArray bytes;
    };
    // Three cases: XML cut off mid-dictionary, a valid plist whose root is an array, and a
    // binary-plist header followed by noise bytes.
    const Row rows[] = {
        {"garbage", QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>")},
        {"not a dictionary", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>")},
        {"binary noise", QByteArray("bplist00\xff\xff\xff\xff", 12)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = configFile(QStringLiteral("damaged"));
        // Clears the copy left by the previous row, so the existence check below sees only this
        // row's outcome.
        QFile::remove(path + QStringLiteral(".damaged"));
        writeBytes(path, row.bytes);
        UserDefaults defaults(QStringLiteral("damaged"));
        EXPECT_TRUE(defaults.persistentDomain().isEmpty());
        EXPECT_FALSE(defaults.boolForKey(QStringLiteral("a")));
        EXPECT_EQ(orvane::test::readFile(path), row.bytes); // reading leaves it alone
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".damaged")));

        // The first change moves the damaged bytes to <path>.damaged and writes a fresh file.
        defaults.setBool(QStringLiteral("fresh"), true);
        EXPECT_EQ(orvane::test::readFile(path + QStringLiteral(".damaged")), row.bytes);
        UserDefaults reread(QStringLiteral("damaged"));
        // A new instance finds the fresh value, so the new file replaced the damaged one.
        EXPECT_TRUE(reread.boolForKey(QStringLiteral("fresh")));
    }
}

TEST_F(UserDefaultsTest, configFolderAndUnusableNames)
{
    // An absolute XDG_CONFIG_HOME is used with an "orvane" subfolder.
    EXPECT_EQ(UserDefaults::configDirectory(), QDir::cleanPath(m_dir.filePath(QStringLiteral("config/orvane"))));
    qputenv("XDG_CONFIG_HOME", "relative/path"); // not absolute: ignored
    // The fallback is HOME/.config/orvane.
    EXPECT_EQ(UserDefaults::configDirectory(), QDir::cleanPath(m_dir.filePath(QStringLiteral("home/.config/orvane"))));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserDefaults::configDirectory(), QDir::cleanPath(m_dir.filePath(QStringLiteral("home/.config/orvane"))));

    // The cases are an empty name, "..", a name that climbs out of the folder and one containing a
    // slash.
    for (const QString &name : {QString(), QStringLiteral(".."), QStringLiteral("../escape"), QStringLiteral("a/b")}) {
        SCOPED_TRACE(name.toStdString());
        // Such a name gets no file path, yet the store still works in memory and set calls report
        // success.
        UserDefaults defaults(name);
        EXPECT_TRUE(defaults.filePath().isEmpty());
        EXPECT_TRUE(defaults.setBool(QStringLiteral("kept"), true));
        EXPECT_TRUE(defaults.boolForKey(QStringLiteral("kept")));
    }
    // Nothing escaped the folder, and no config folder was even created for these names.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("escape.plist"))));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("home/.config/orvane"))));
}
