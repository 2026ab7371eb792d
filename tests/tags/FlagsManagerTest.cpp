#include "TagImageTestSupport.h"

#include "tags/FlagsManager.h"

namespace orvane::test {
namespace {

class FlagsManagerTest : public TagImagesFixture {};

TEST_F(FlagsManagerTest, identifiersFindTheirFlags)
{
    const auto file = [this](const char *name) { return flags.filePath(QLatin1String(name)); };
    struct Case {
        const char *identifier;
        QString file; // empty: drawn as a code badge
    } cases[] = {
        {"en_US", file("us.svg")},
        {"en-us", file("us.svg")},                 // a language tag's spelling
        {"cmn_Latn_US", file("us.svg")},           // with a script
        {"de", file("de.svg")},                    // no region: the language's likely region
        {"ca", file("_catalonia.svg")},            // a language with a flag of its own
        {"ca_ES", QString()},                      // a region whose flag is not installed
        {"es_419", QString()},                     // an area, not a country
        {"jbo", QString()},                        // a language without a region
        {"fr_FR", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FlagsManager::flagFileForLocaleIdentifier(QLatin1String(c.identifier)), c.file) << c.identifier;
}

TEST_F(FlagsManagerTest, tagFlagsAreNamedByIdentifierAndScope)
{
    EXPECT_EQ(FlagsManager::flagImageForLocaleIdentifier("en_US", 1).name(), "Tag_Language_en_US_Global");
    EXPECT_EQ(FlagsManager::flagImageForLocaleIdentifier("en_US", 2).name(), "Tag_Language_en_US_First");
    EXPECT_EQ(FlagsManager::flagImageForLocaleIdentifier("es_419", 3).name(), "Tag_Language_es_419_Last");
    EXPECT_EQ(FlagsManager::flagImageForLocaleIdentifier("en_US", 0).name(), "Tag_Language_en_US");
    EXPECT_EQ(FlagsManager::flagImageForLocaleIdentifier(QString(), 1).name(),
              "Tag_Language__UndefinedLanguage__Global");
    EXPECT_EQ(FlagsManager::flagImageForLocaleIdentifier("", 2).name(), "Tag_Language__UndefinedLanguage__First");
}

TEST_F(FlagsManagerTest, identifiersWithoutAFlagResourceGetTheUndefinedFlagAndAreAskedForAgain)
{
    // Identifiers from documents can never reach a file outside the flags folder.
    for (const char *bad : {"../../etc/passwd", "en_../../us", "e", "english_US", "12", "_", "\xc3\xa9n_US"}) {
        SCOPED_TRACE(bad);
        const qsizetype cached = FlagsManager::cachedTagFlagCount();
        EXPECT_TRUE(FlagsManager::flagFileForLocaleIdentifier(QString::fromUtf8(bad)).isEmpty());
        EXPECT_EQ(FlagsManager::flagImageForLocaleIdentifier(QString::fromUtf8(bad), 1).name(),
                  "Tag_Language__UndefinedLanguage__Global");
        EXPECT_TRUE(FlagsManager::artworkNamed("Tag_Language_" + QString::fromUtf8(bad) + "_Global").isNull());
        EXPECT_LE(FlagsManager::cachedTagFlagCount(), cached + 1); // the undefined flag at most
    }
    EXPECT_EQ(FlagsManager::menuFlagForLocaleIdentifier("../x"),
              FlagsManager::menuFlagForLocaleIdentifier(FlagsManager::UndefinedLanguageIdentifier));
}

TEST_F(FlagsManagerTest, menuFlags)
{
    const QImage us = FlagsManager::menuFlagForLocaleIdentifier("en_US");
    ASSERT_FALSE(us.isNull());
    EXPECT_EQ(us.deviceIndependentSize().toSize(), QSize(16, 12));
    EXPECT_EQ(us.size(), QSize(32, 24));
    // The flag file's colours: blue over red.
    EXPECT_EQ(us.pixelColor(16, 6), QColor(0, 0, 255));
    EXPECT_EQ(us.pixelColor(16, 18), QColor(255, 0, 0));
    EXPECT_EQ(FlagsManager::menuFlagForLocale(QLocale(QLocale::English, QLocale::UnitedStates)), us);
    EXPECT_EQ(FlagsManager::menuFlagForLocale(std::nullopt),
              FlagsManager::menuFlagForLocaleIdentifier(FlagsManager::UndefinedLanguageIdentifier));
    EXPECT_TRUE(FlagsManager::menuFlagForLocaleIdentifier(QString()).isNull());
    // A code badge differs from the undefined-language badge.
    EXPECT_NE(FlagsManager::menuFlagForLocaleIdentifier("es_419"),
              FlagsManager::menuFlagForLocaleIdentifier(FlagsManager::UndefinedLanguageIdentifier));
}

TEST_F(FlagsManagerTest, cachesAreBounded)
{
    // More distinct three-letter codes than the caches hold.
    for (int i = 0; i < int(FlagsManager::MenuFlagCacheSize) + 20; ++i) {
        const QString code = QString(QChar(u'a' + i / 26 % 26)) + QChar(u'a' + i % 26) + QChar(u'q');
        FlagsManager::flagImageForLocaleIdentifier(code, 1 + uint64_t(i % 3));
        FlagsManager::menuFlagForLocaleIdentifier(code);
    }
    EXPECT_EQ(FlagsManager::cachedTagFlagCount(), FlagsManager::TagFlagCacheSize);
    EXPECT_EQ(FlagsManager::cachedMenuFlagCount(), FlagsManager::MenuFlagCacheSize);
}

} // namespace
} // namespace orvane::test
