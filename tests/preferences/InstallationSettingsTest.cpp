// Installation settings: the system-wide file wins over the user's, values are
// read at each call, and a damaged file is reported by path only.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "VoicesTestSupport.h"
#include "app/InstallationSettings.h"
#include "platform/foundation/PropertyList.h"

using namespace orvane;
using namespace orvane::platform;

namespace {

// A failed write returns from this helper only; the test then fails at its own checks.
void writeSettings(const QString &path, const PropertyList::Dictionary &values)
{
    ASSERT_TRUE(PropertyList::fromDictionary(values).writeFile(path, PropertyList::Format::Xml));
}

TEST(InstallationSettingsTest, TheFirstFileHoldingAKeyWins)
{
    QTemporaryDir dir;
    const QString system = QDir(dir.path()).filePath(QStringLiteral("system.plist"));
    const QString user = QDir(dir.path()).filePath(QStringLiteral("user.plist"));
    // Paths in priority order: the system file first, then the user's.
    const InstallationSettings settings({system, user});
    const QString key = InstallationSettings::PreferencesRecoveryCodeKey;
    // Neither file exists yet.
    EXPECT_TRUE(settings.stringValue(key).isNull()) << "no files: nothing configured";

    writeSettings(user, {{key, PropertyList::fromString(QStringLiteral("user-code"))},
                         {QStringLiteral("Other"), PropertyList::fromInteger(3)}});
    EXPECT_EQ(settings.stringValue(key), QStringLiteral("user-code"));
    writeSettings(system, {{key, PropertyList::fromString(QStringLiteral("system-code"))}});
    // The same object sees a system file written after it was made, so values are not cached.
    EXPECT_EQ(settings.stringValue(key), QStringLiteral("system-code")) << "read again at each call";
    // The lookup is per key: Other comes from the user file because the system file lacks it.
    EXPECT_EQ(settings.value(QStringLiteral("Other")).toLongLong(), 3) << "a key the system file lacks";

    writeSettings(system, {{key, PropertyList::fromInteger(42)}});
    // The system file holding the key decides even with the wrong type: 42 gives null, not the
    // user's "user-code".
    EXPECT_TRUE(settings.stringValue(key).isNull()) << "not a string";
    writeSettings(system, {{key, PropertyList::fromString(QString())}});
    // An empty string likewise gives null and does not fall back to the user's value.
    EXPECT_TRUE(settings.stringValue(key).isNull()) << "empty counts as none";
}

TEST(InstallationSettingsTest, ADamagedFileIsSkippedAndNamedWithoutItsContent)
{
    QTemporaryDir dir;
    const QString damaged = QDir(dir.path()).filePath(QStringLiteral("damaged.plist"));
    const QString user = QDir(dir.path()).filePath(QStringLiteral("user.plist"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Truncated XML, so the file cannot be parsed.
    file.write("<plist><dict><key>PreferencesRecoveryCode</key><string>leaked-secret");
    file.close();
    writeSettings(user, {{InstallationSettings::PreferencesRecoveryCodeKey, PropertyList::fromString(QStringLiteral("ok"))}});
    // Started before the settings are made and read, so it captures the message about the damaged
    // file.
    test::LogRecorder log;
    const InstallationSettings settings({damaged, user});
    EXPECT_EQ(settings.stringValue(InstallationSettings::PreferencesRecoveryCodeKey), QStringLiteral("ok"));
    EXPECT_EQ(log.count(QStringLiteral("damaged.plist")), 1);
    // The log names the path once and never repeats the file's content.
    EXPECT_EQ(log.count(QStringLiteral("leaked-secret")), 0);
}

TEST(InstallationSettingsTest, TheDefaultFilesAreTheSystemOnesThenTheUsers)
{
    const InstallationSettings settings;
    ASSERT_EQ(settings.filePaths().size(), 2);
    // The system file comes first in the list, so it wins over the user's.
    EXPECT_EQ(settings.filePaths().first(), QStringLiteral("/etc/orvane/installation.plist"));
    EXPECT_TRUE(settings.filePaths().last().endsWith(QStringLiteral("/orvane/installation.plist")));
}

} // namespace
