/*
 * Tests SettingsController against real UserDefaults domain files kept in a temporary config
 * folder. The fixture points XDG_CONFIG_HOME at that folder, then builds a standard domain, a
 * group domain, a notification centre and the controller. It records every notification whose
 * object is the controller. `relaunch` rebuilds all of them over the same files to act as a new
 * process, so persistence is checked by relaunching and reading again. The cases cover first-run
 * defaults, per-language speech attributes, the notice each setter posts, point strings, hot keys,
 * the one-time move of group keys, damaged archives, typing attributes, password verifiers and the
 * diagnostics text.
 */
#include <gtest/gtest.h>

#include "app/PasswordStore.h"
#include "app/SettingsArchive.h"
#include "app/SettingsController.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextAttributeCoding.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <future>

using namespace orvane;
using namespace orvane::platform;

namespace {

// The domain names also name the files, which `fileBytes` reads as `orvane/<domain>.plist` under
// the temporary folder.
const QString StandardDomain = QStringLiteral("test.standard");
const QString GroupDomain = QStringLiteral("TESTTEAM.com.quillfen.orvane");

/// A store over two domains in a temporary config folder, with its own
/// notification centre; `relaunch` starts a new "process" over the same files.
class SettingsControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The previous value, and whether there was one, are saved so TearDown can put the
        // environment back exactly. The variable has to be set before `relaunch` so that the
        // stores build their files inside the temporary folder.
        m_hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
        relaunch();
    }
    void TearDown() override
    {
        // The controller is dropped while the temporary folder is still the config home, before
        // the variable is restored.
        m_settings.reset();
        if (m_hadXdg)
            qputenv("XDG_CONFIG_HOME", m_oldXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    void relaunch()
    {
        // The controller holds references to the old stores and centre, so it is destroyed before
        // the next lines replace them.
        m_settings.reset();
        m_standard = std::make_unique<UserDefaults>(StandardDomain);
        m_group = std::make_unique<UserDefaults>(GroupDomain);
        m_center = std::make_unique<NotificationCenter>();
        m_settings = std::make_unique<SettingsController>(*m_standard, *m_group, *m_center);
        m_posted.clear();
        // An empty name with the controller as object means every notice the controller posts is
        // recorded, and notices from other senders are not. The observer is added after
        // construction, so nothing posted while the controller is being built is recorded.
        m_center->addObserver(static_cast<const void *>(this), QString(), m_settings.get(),
                              [this](const Notification &n) { m_posted.push_back(n); });
    }

    /// Writes a domain file as an earlier installation left it, then relaunches.
    void writeDomain(const QString &domain, const QVariantMap &values)
    {
        // A separate store over the same domain writes the values into its file. The callers then
        // call `relaunch` so that a new controller reads them.
        UserDefaults writer(domain);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            writer.setObject(it.key(), it.value());
    }

    QByteArray fileBytes(const QString &domain) const
    {
        QFile file(m_dir.filePath(QStringLiteral("orvane/") + domain + QStringLiteral(".plist")));
        // Returns empty bytes when the file does not exist, so `contains` checks on it simply come
        // out false.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList postedNames() const
    {
        QStringList names;
        for (const Notification &n : m_posted)
            names << n.name;
        return names;
    }

    QTemporaryDir m_dir;
    QByteArray m_oldXdg;
    bool m_hadXdg = false;
    std::unique_ptr<UserDefaults> m_standard, m_group;
    std::unique_ptr<NotificationCenter> m_center;
    std::unique_ptr<SettingsController> m_settings;
    std::vector<Notification> m_posted;
};

} // namespace

TEST_F(SettingsControllerTest, firstRunReadsTheRegisteredDefaults)
{
    SettingsController &s = *m_settings;
    // With no files written, every getter must return its registered default.
    EXPECT_TRUE(s.isFirstLaunch());
    EXPECT_TRUE(s.activeLanguageCodes().isEmpty());
    EXPECT_EQ(s.userDefaultsObjectForKey(SettingsController::DefaultSpeechAttributesKey), QVariant(QVariantMap()));
    EXPECT_EQ(s.backgroundColor(), Color::white(1.0));
    EXPECT_EQ(s.selectedTextBackgroundColor(), SettingsController::systemSelectedTextBackgroundColor());
    EXPECT_TRUE(s.doHighlightSpokenText());
    EXPECT_EQ(s.textHighlightMode(), 0u);
    EXPECT_TRUE(s.isUsingAutoLanguageDetectionOnTheFly());
    EXPECT_TRUE(s.isTextEditingAllowed());
    EXPECT_TRUE(s.isTagsPanelAllowed());
    EXPECT_TRUE(s.isFormattingControlsAllowed());
    EXPECT_FALSE(s.isPasswordProtectionEnabled());
    EXPECT_FALSE(s.hasPreferencesPassword());
    EXPECT_FALSE(s.tagsFindReplacePalleteVisible());
    EXPECT_EQ(s.tagsFindReplacePalleteOrigin(), QPointF());
    EXPECT_EQ(s.hotKeys(), SettingsController::defaultShortcuts());

    const Attributes typing = s.defaultDocumentTypingAttributes();
    // The default typing attributes hold the font and nothing else.
    ASSERT_EQ(typing.keys(), QStringList{AttributeName::Font});
    EXPECT_EQ(*typing.value(AttributeName::Font).font(), SettingsController::defaultTypingFont());
    // Reading wrote nothing but the record of the (empty) move into the group.
    EXPECT_EQ(m_standard->persistentDomain().keys(), QStringList{SettingsController::TransferredIntoAppGroupKey});
    EXPECT_TRUE(m_group->persistentDomain().isEmpty());
}

TEST_F(SettingsControllerTest, defaultShortcutsNameLocalizedCommandsWithShortcuts)
{
    // The list is optional; the test requires it to be present and to have at least nine entries.
    const std::optional<QVariantList> shortcuts = SettingsController::defaultShortcuts();
    ASSERT_TRUE(shortcuts);
    ASSERT_GE(shortcuts->size(), 9);
    QSet<QString> commands;
    QSet<qint64> tags;
    for (const QVariant &value : *shortcuts) {
        const QVariantMap entry = value.toMap();
        const QString command = entry.value(QStringLiteral("Command")).toString();
        // Every command must have string-table text that differs from its key.
        EXPECT_NE(localized(command), command) << "no string-table text for " << command.toStdString();
        commands.insert(command);
        tags.insert(entry.value(QStringLiteral("MenuItemTag")).toLongLong());
        EXPECT_TRUE(entry.value(QStringLiteral("ActionSelector")).toString().endsWith(QLatin1Char(':')));
        const QVariantMap hotKey = entry.value(QStringLiteral("HotKey")).toMap();
        EXPECT_GE(hotKey.value(QStringLiteral("keyCode")).toLongLong(), 0);
        // Each shortcut has a non-negative key code and at least one modifier flag, and all of
        // them start out inactive.
        EXPECT_NE(hotKey.value(QStringLiteral("modifierFlags")).toLongLong(), 0);
        EXPECT_EQ(entry.value(QStringLiteral("Active")), QVariant(false));
    }
    // Putting commands and menu tags into sets proves that no two entries share either one.
    EXPECT_EQ(commands.size(), shortcuts->size());
    EXPECT_EQ(tags.size(), shortcuts->size());
}

TEST_F(SettingsControllerTest, rateAndVolumeReadBackThroughSinglePrecision)
{
    SettingsController &s = *m_settings;
    // A language with nothing stored reads rate 180 and volume 1.0.
    EXPECT_EQ(s.defaultRateForLanguageCode(QStringLiteral("en")), 180.0);
    EXPECT_EQ(s.defaultVolumeForLanguageCode(QStringLiteral("en")), 1.0);

    const auto voice = OVVoiceIdentifier::create(QStringLiteral("espeak-ng:gmw/en-US"), {}, 0, {});
    s.setDefaultVoiceID(voice, QStringLiteral("en"));
    s.setDefaultVolume(0.7, QStringLiteral("en"));
    s.setDefaultRate(150, QStringLiteral("de"));
    s.setDefaultRate(200.5, QStringLiteral("en"));

    EXPECT_EQ(s.defaultRateForLanguageCode(QStringLiteral("en")), 200.5);
    // Volume goes through single precision: 0.7 as a float reads back as 0.699999988079071. A rate
    // of 200.5 is exact in a float, so it reads back unchanged.
    EXPECT_EQ(s.defaultVolumeForLanguageCode(QStringLiteral("en")), 0.699999988079071);
    EXPECT_TRUE(OVVoiceIdentifier::equal(s.defaultVoiceIDForLanguageCode(QStringLiteral("en")), voice));
    EXPECT_EQ(s.defaultRateForLanguageCode(QStringLiteral("de")), 150.0);
    EXPECT_EQ(s.defaultVolumeForLanguageCode(QStringLiteral("de")), 1.0);
    EXPECT_EQ(s.defaultVoiceIDForLanguageCode(QStringLiteral("de")), nullptr);

    // Each change posted the language and exactly its one value.
    ASSERT_EQ(m_posted.size(), 4u);
    // The fourth and last post is the English rate; its user info holds only the language code and
    // that one value.
    const QVariantMap rateInfo = m_posted.back().userInfo;
    EXPECT_EQ(rateInfo, (QVariantMap{{QStringLiteral("OVLanguageCodeKey"), QStringLiteral("en")},
                                     {QStringLiteral("OVDefaultRate"), 200.5}}));
    // The first post, from `setDefaultVoiceID`, carries the voice object itself.
    EXPECT_EQ(m_posted.front().userInfo.value(QStringLiteral("OVDefaultVoice")).value<OVVoiceIdentifierPtr>(), voice);

    // The values survive a restart.
    relaunch();
    // The float-rounded volume is what was stored, so the same value comes back after a restart.
    EXPECT_EQ(m_settings->defaultVolumeForLanguageCode(QStringLiteral("en")), 0.699999988079071);
}

// A new profile stores a voice for every installed language at once: one write
// of the settings file, then the usual notice per language.
TEST_F(SettingsControllerTest, severalVoicesAreStoredInOneWrite)
{
    SettingsController &s = *m_settings;
    int writes = 0;
    // Counts the standard domain's change signals; the batch setter must produce exactly one.
    QObject::connect(m_standard.get(), &UserDefaults::valueChanged, [&writes] { ++writes; });
    const auto english = OVVoiceIdentifier::create(QStringLiteral("en-voice"), {}, 0, {});
    const auto french = OVVoiceIdentifier::create(QStringLiteral("fr-voice"), {}, 0, {});
    // The entry with an empty language code is skipped, so only "en" and "fr" are stored and
    // posted, in that order.
    s.setDefaultVoiceIDs({{QStringLiteral("en"), english}, {QString(), english}, {QStringLiteral("fr"), french}});

    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(s.defaultVoiceIDForLanguageCode(QStringLiteral("en"))->isEqual(english.get()));
    EXPECT_TRUE(s.defaultVoiceIDForLanguageCode(QStringLiteral("fr"))->isEqual(french.get()));
    ASSERT_EQ(m_posted.size(), 2u);
    EXPECT_EQ(m_posted[0].userInfo.value(QStringLiteral("OVLanguageCodeKey")), QStringLiteral("en"));
    EXPECT_EQ(m_posted[1].userInfo.value(QStringLiteral("OVLanguageCodeKey")), QStringLiteral("fr"));
    EXPECT_EQ(m_posted[1].userInfo.value(QStringLiteral("OVDefaultVoice")).value<OVVoiceIdentifierPtr>(), french);
    relaunch();
    EXPECT_TRUE(m_settings->defaultVoiceIDForLanguageCode(QStringLiteral("fr"))->isEqual(french.get()));
}

TEST_F(SettingsControllerTest, clearingAVoiceRemovesOnlyItsEntry)
{
    SettingsController &s = *m_settings;
    s.setDefaultVoiceID(OVVoiceIdentifier::create(QStringLiteral("v"), {}, 0, {}), QStringLiteral("fr"));
    s.setDefaultRate(210, QStringLiteral("fr"));
    m_posted.clear();

    // Clearing the voice takes out only that language's voice key; the rate of 210 stays in the
    // "fr" entry.
    s.setDefaultVoiceID(nullptr, QStringLiteral("fr"));
    const QVariantMap french = s.userDefaultsObjectForKey(SettingsController::DefaultSpeechAttributesKey)
                                   .toMap()
                                   .value(QStringLiteral("fr"))
                                   .toMap();
    EXPECT_EQ(french.keys(), QStringList{QStringLiteral("OVDefaultRate")});
    ASSERT_EQ(m_posted.size(), 1u);
    EXPECT_EQ(m_posted[0].name, SettingsController::DefaultSpeechAttributeDidChangeNotification);
    // The clearing notice carries just the language code and no voice value.
    EXPECT_EQ(m_posted[0].userInfo, (QVariantMap{{QStringLiteral("OVLanguageCodeKey"), QStringLiteral("fr")}}));

    // Without a language code, or with a value that is no number, nothing changes.
    m_posted.clear();
    s.setDefaultRate(100, QString());
    s.setDefaultVolume(qQNaN(), QStringLiteral("fr"));
    s.setDefaultVoiceID(nullptr, QString());
    EXPECT_TRUE(m_posted.empty());
    // The NaN volume was refused, so "fr" still reads the default volume of 1.0.
    EXPECT_EQ(s.defaultVolumeForLanguageCode(QStringLiteral("fr")), 1.0);
}

TEST_F(SettingsControllerTest, settersPostTheirFamilyNotification)
{
    SettingsController &s = *m_settings;
    struct Case {
        std::function<void()> change;
        // An empty string marks a setter that must post nothing.
        QString posted; // empty: posts nothing
    };
    const Case cases[] = {
        {[&] { s.setActiveLanguageCodes({QStringLiteral("en"), QStringLiteral("de")}); },
         SettingsController::ActiveLanguagesDidChangeNotification},
        {[&] { s.setBackgroundColor(Color::rgb(1, 0, 0)); }, SettingsController::BackgroundColorDidChangeNotification},
        {[&] { s.setSelectedTextBackgroundColor(Color::rgb(0, 1, 0)); },
         SettingsController::SelectedTextBackgroundColorDidChangeNotification},
        {[&] { s.setDoHighlightSpokenText(false); }, SettingsController::HighlightTextAttributesDidChangeNotification},
        {[&] { s.setTextHighlightMode(1); }, SettingsController::HighlightTextAttributesDidChangeNotification},
        {[&] { s.setIsTextEditingAllowed(false); }, SettingsController::AllowEditingTextDidChangeNotification},
        {[&] { s.setTagsPanelAllowed(false); }, SettingsController::AllowTagsPanelDidChangeNotification},
        {[&] { s.setFormattingControlsAllowed(false); },
         SettingsController::FormattingControlsAllowedDidChangeNotification},
        {[&] { s.setIsUsingAutoLanguageDetectionOnTheFly(false); }, {}},
        {[&] { s.setIsFirstLaunch(false); }, {}},
        {[&] { s.setIsPasswordProtectionEnabled(true); }, {}},
        {[&] { s.setTagsFindReplacePalleteVisible(true); }, {}},
        {[&] { s.setTagsFindReplacePalleteOrigin(QPointF(12.5, 34)); }, {}},
    };
    // Counts this signal separately from notifications: 100 for each true and 1 for each false. A
    // total of 1 therefore proves exactly one signal, carrying false.
    int kvoNotices = 0;
    QObject::connect(&s, &SettingsController::isUsingAutoLanguageDetectionOnTheFlyChanged,
                     [&](bool enabled) { kvoNotices += enabled ? 100 : 1; });
    for (const Case &c : cases) {
        m_posted.clear();
        c.change();
        // After each change exactly the expected notice, or none, was posted.
        EXPECT_EQ(postedNames(), c.posted.isEmpty() ? QStringList() : QStringList{c.posted}) << c.posted.toStdString();
        for (const Notification &n : m_posted) {
            // Each family notice names the controller as its object and carries no user info.
            EXPECT_EQ(n.object, m_settings.get());
            EXPECT_TRUE(n.userInfo.isEmpty());
        }
    }
    EXPECT_EQ(kvoNotices, 1);

    // After a restart every value set above must read back from the files.
    relaunch();
    SettingsController &r = *m_settings;
    EXPECT_EQ(r.activeLanguageCodes(), (QStringList{QStringLiteral("en"), QStringLiteral("de")}));
    EXPECT_EQ(r.backgroundColor(), Color::rgb(1, 0, 0));
    EXPECT_EQ(r.selectedTextBackgroundColor(), Color::rgb(0, 1, 0));
    EXPECT_FALSE(r.doHighlightSpokenText());
    EXPECT_EQ(r.textHighlightMode(), 1u);
    EXPECT_FALSE(r.isTextEditingAllowed());
    EXPECT_FALSE(r.isTagsPanelAllowed());
    EXPECT_FALSE(r.isFormattingControlsAllowed());
    EXPECT_FALSE(r.isUsingAutoLanguageDetectionOnTheFly());
    EXPECT_FALSE(r.isFirstLaunch());
    EXPECT_TRUE(r.isPasswordProtectionEnabled());
    EXPECT_TRUE(r.tagsFindReplacePalleteVisible());
    // The palette origin is stored as the text "{x, y}" and parsed back into the same point.
    EXPECT_EQ(m_standard->stringForKey(SettingsController::PaletteOriginKey), QStringLiteral("{12.5, 34}"));
    EXPECT_EQ(r.tagsFindReplacePalleteOrigin(), QPointF(12.5, 34));
}

TEST_F(SettingsControllerTest, pointStringsParseLeniently)
{
    // Parsing is lenient: a missing y reads as 0, unreadable text as (0, 0), and a component that
    // overflows (1e999) as 0 while the other component is kept.
    const std::pair<const char *, QPointF> cases[] = {
        {"{12.5, 34}", {12.5, 34}}, {"{-3, 4e2}", {-3, 400}}, {"{7}", {7, 0}},
        {"garbage", {0, 0}},        {"", {0, 0}},             {"{1e999, 2}", {0, 2}},
    };
    for (const auto &[text, point] : cases)
        EXPECT_EQ(SettingsController::pointFromString(QString::fromLatin1(text)), point) << text;
    // Formats with the shortest number text, for example "0.1" and "-2".
    EXPECT_EQ(SettingsController::stringFromPoint(QPointF(0.1, -2)), QStringLiteral("{0.1, -2}"));
}

TEST_F(SettingsControllerTest, setHotKeyReplacesTheEntryWithTheSameCommand)
{
    SettingsController &s = *m_settings;
    const QVariantList before = *s.hotKeys();

    // An entry whose command matches none of the known ones is refused, and so is an empty map.
    // Neither posts a notice or creates the shortcuts key.
    QVariantMap unknown = before.at(0).toMap();
    unknown.insert(QStringLiteral("Command"), QStringLiteral("NoSuchCommand"));
    EXPECT_FALSE(s.setHotKey(unknown));
    EXPECT_FALSE(s.setHotKey({}));
    EXPECT_TRUE(m_posted.empty());
    EXPECT_FALSE(m_standard->persistentDomain().contains(SettingsController::GlobalShortcutsKey));

    // Turns the third entry on with key code 1 and the modifier bit 1 << 17.
    QVariantMap third = before.at(2).toMap();
    third.insert(QStringLiteral("Active"), true);
    third.insert(QStringLiteral("HotKey"),
                 QVariantMap{{QStringLiteral("keyCode"), 1}, {QStringLiteral("modifierFlags"), 1 << 17}});
    EXPECT_TRUE(s.setHotKey(third));
    QVariantList expected = before;
    // Only index 2 is replaced; the other entries and their order stay as they were.
    expected[2] = third;
    EXPECT_EQ(s.hotKeys(), expected);
    ASSERT_EQ(postedNames(), QStringList{SettingsController::HotKeyDidChangeNotification});
    // The notice carries the new entry itself as its user info.
    EXPECT_EQ(m_posted[0].userInfo, third);

    m_posted.clear();
    // Reverting restores the full default list and posts its own notice, not a per-key one.
    s.revertShortcutsToDefaults();
    EXPECT_EQ(s.hotKeys(), SettingsController::defaultShortcuts());
    EXPECT_EQ(postedNames(), QStringList{SettingsController::HotKeysDidRevertToDefaultsNotification});
}

TEST_F(SettingsControllerTest, groupKeysMoveOutOfTheStandardDomainOnce)
{
    // Bytes of an archived colour, as a domain file from an earlier installation would hold them.
    const QByteArray red = SettingsArchive::archivedColor(Color::rgb(1, 0, 0));
    writeDomain(StandardDomain, {{QStringLiteral("OVActiveLanguageCodes"), QStringList{QStringLiteral("it")}},
                                 {QStringLiteral("OVBackgroundColor"), red},
                                 {QStringLiteral("OVIsHighlightText"), false},
                                 {QStringLiteral("OVIsAllowEditingKey"), false}});
    relaunch();

    EXPECT_EQ(m_settings->activeLanguageCodes(), QStringList{QStringLiteral("it")});
    const QVariantMap standard = m_standard->persistentDomain();
    // Keys come back sorted. The standard domain keeps the transfer record and the editing key,
    // which is not a group key.
    EXPECT_EQ(standard.keys(), (QStringList{QStringLiteral("OVDefaultsHaveBeenTransferIntoAppGroupContainer"),
                                            QStringLiteral("OVIsAllowEditingKey")}));
    // The three group keys were moved into the group domain on the first read after the relaunch.
    EXPECT_EQ(m_group->persistentDomain().keys(),
              (QStringList{QStringLiteral("OVActiveLanguageCodes"), QStringLiteral("OVBackgroundColor"),
                           QStringLiteral("OVIsHighlightText")}));
    EXPECT_EQ(m_settings->backgroundColor(), Color::rgb(1, 0, 0));
    EXPECT_FALSE(m_settings->doHighlightSpokenText());
    // Values read from both domains after the move: the moved ones from the group, editing from
    // the standard domain.
    EXPECT_FALSE(m_settings->isTextEditingAllowed());

    // A later process finds the move recorded: a group key in the standard domain stays there.
    writeDomain(StandardDomain, {{QStringLiteral("OVActiveLanguageCodes"), QStringList{QStringLiteral("es")}}});
    relaunch();
    // The transfer is already recorded, so the new "es" value stays in the standard domain and the
    // group's "it" is what is read.
    EXPECT_EQ(m_settings->activeLanguageCodes(), QStringList{QStringLiteral("it")});
    EXPECT_TRUE(m_standard->persistentDomain().contains(QStringLiteral("OVActiveLanguageCodes")));
}

TEST_F(SettingsControllerTest, workerReadsBeforeTheMoveSeeTheEarlierValue)
{
    writeDomain(StandardDomain, {{QStringLiteral("OVActiveLanguageCodes"), QStringList{QStringLiteral("nl")}},
                                 {QStringLiteral("OVDefaultSpeechAttributes"),
                                  QVariantMap{{QStringLiteral("nl"),
                                               QVariantMap{{QStringLiteral("OVDefaultRate"), 222.0}}}}}});
    relaunch();
    // Reads on a worker thread before any read on the main thread.
    auto worker = std::async(std::launch::async, [this] {
        return std::make_pair(m_settings->activeLanguageCodes(),
                              m_settings->defaultRateForLanguageCode(QStringLiteral("nl")));
    });
    const auto [codes, rate] = worker.get();
    EXPECT_EQ(codes, QStringList{QStringLiteral("nl")});
    // The worker still sees the values from the standard domain.
    EXPECT_EQ(rate, 222.0);
    // The worker did not move anything; the main thread's first read does.
    EXPECT_TRUE(m_group->persistentDomain().isEmpty());
    // The first read on the main thread is the one that performs the move.
    EXPECT_EQ(m_settings->activeLanguageCodes(), QStringList{QStringLiteral("nl")});
    EXPECT_TRUE(m_group->persistentDomain().contains(QStringLiteral("OVActiveLanguageCodes")));
}

TEST_F(SettingsControllerTest, coloursFallBackWhenTheDataIsDamaged)
{
    // Bytes that are not an archive at all.
    m_settings->setDefaultsObject(QByteArray("not an archive"), SettingsController::BackgroundColorKey);
    m_settings->setDefaultsObject(QByteArray("not an archive"), SettingsController::SelectedTextBackgroundColorKey);
    EXPECT_EQ(m_settings->backgroundColor(), Color::white(1.0));
    // A damaged background reads as white, while a damaged selection colour reads as no colour
    // rather than the system one.
    EXPECT_EQ(m_settings->selectedTextBackgroundColor(), std::nullopt);
    // An archive of another class is no colour either.
    const QByteArray font = KeyedArchiver::archivedData(
        TextAttributeCoding::toArchiveValue(AttributeValue(FontDescriptor(QStringLiteral("Serif"), 12))));
    ASSERT_FALSE(font.isEmpty());
    m_settings->setDefaultsObject(font, SettingsController::SelectedTextBackgroundColorKey);
    EXPECT_EQ(m_settings->selectedTextBackgroundColor(), std::nullopt);
    // A null value removes the stored data, and then the system selection colour is returned
    // again.
    m_settings->setDefaultsObject(QVariant(), SettingsController::SelectedTextBackgroundColorKey);
    EXPECT_EQ(m_settings->selectedTextBackgroundColor(), SettingsController::systemSelectedTextBackgroundColor());
}

TEST_F(SettingsControllerTest, typingAttributesKeepTheirObjectsArchived)
{
    SettingsController &s = *m_settings;
    Shadow shadow;
    shadow.offset = QSizeF(2, -3);
    shadow.blurRadius = 4;
    shadow.color = Color::rgb(0, 0, 1, 0.5);
    const Attributes attributes{
        {AttributeName::Font, FontDescriptor(QStringLiteral("Serif"), 17, FontDescriptor::Bold)},
        {AttributeName::ForegroundColor, Color::rgb(0.25, 0.5, 0.75)},
        {AttributeName::UnderlineColor, Color::white(0.5)},
        {AttributeName::Shadow, shadow},
        {AttributeName::Underline, int64_t(1)},
        {AttributeName::Kern, 1.5},
    };
    Attributes withParagraphStyle = attributes;
    // A paragraph style is accepted by the setter but is not stored.
    withParagraphStyle.insert(AttributeName::ParagraphStyle, ParagraphStyle());
    ASSERT_TRUE(s.setDefaultDocumentTypingAttributes(withParagraphStyle));
    EXPECT_EQ(postedNames(), QStringList{SettingsController::DefaultDocumentTypingAttributeDidChangeNotification});

    const QVariantMap stored = s.userDefaultsObjectForKey(SettingsController::DefaultDocumentTypingAttributeKey).toMap();
    // Font and shadow values are kept as archived bytes inside the stored map.
    EXPECT_EQ(stored.value(AttributeName::Font).metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(stored.value(AttributeName::Shadow).metaType().id(), QMetaType::QByteArray);
    EXPECT_FALSE(stored.contains(AttributeName::ParagraphStyle));

    relaunch();
    // After a restart the attributes read back equal to the set without the paragraph style.
    EXPECT_EQ(m_settings->defaultDocumentTypingAttributes(), attributes);

    // A font is required.
    m_posted.clear();
    Attributes noFont = attributes;
    noFont.remove(AttributeName::Font);
    // Without a font the setter fails, posts nothing and leaves the stored attributes as they
    // were.
    EXPECT_FALSE(m_settings->setDefaultDocumentTypingAttributes(noFont));
    EXPECT_TRUE(m_posted.empty());
    EXPECT_EQ(m_settings->defaultDocumentTypingAttributes(), attributes);

    // A damaged font reads as the default font; a damaged colour is left out.
    QVariantMap damaged = stored;
    damaged.insert(AttributeName::Font, QByteArray("x"));
    damaged.insert(AttributeName::ForegroundColor, QStringLiteral("red"));
    m_settings->setDefaultsObject(damaged, SettingsController::DefaultDocumentTypingAttributeKey);
    const Attributes read = m_settings->defaultDocumentTypingAttributes();
    EXPECT_EQ(*read.value(AttributeName::Font).font(), SettingsController::defaultTypingFont());
    EXPECT_FALSE(read.contains(AttributeName::ForegroundColor));
}

TEST_F(SettingsControllerTest, legacyPasswordBecomesAVerifier)
{
    // A plain-text password as an earlier installation stored it.
    writeDomain(StandardDomain, {{PasswordStore::LegacyPasswordKey, QStringLiteral("opensesame")}});
    relaunch();
    SettingsController &s = *m_settings;
    EXPECT_TRUE(s.hasPreferencesPassword());
    EXPECT_FALSE(m_standard->persistentDomain().contains(PasswordStore::LegacyPasswordKey));
    // After the relaunch the plain text is gone from both the domain and the file bytes, and only
    // a verifier remains.
    EXPECT_FALSE(fileBytes(StandardDomain).contains("opensesame"));
    EXPECT_TRUE(s.checkPreferencesPassword(QStringLiteral("opensesame")));
    // Checking is case-sensitive, and an empty password never matches.
    EXPECT_FALSE(s.checkPreferencesPassword(QStringLiteral("opensesamE")));
    EXPECT_FALSE(s.checkPreferencesPassword(QString()));

    const QVariantMap verifier = m_standard->dictionaryForKey(PasswordStore::VerifierKey);
    // The verifier uses at least 100000 iterations and a 16-byte salt.
    EXPECT_GE(verifier.value(QStringLiteral("Iterations")).toLongLong(), 100000);
    EXPECT_EQ(verifier.value(QStringLiteral("Salt")).toByteArray().size(), 16);

    // Changing the password salts anew; none removes it.
    ASSERT_TRUE(s.setPreferencesPassword(QStringLiteral("Pässwort")));
    // Setting a new password produces a new salt, so the old verifier entry is not reused.
    EXPECT_NE(m_standard->dictionaryForKey(PasswordStore::VerifierKey).value(QStringLiteral("Salt")),
              verifier.value(QStringLiteral("Salt")));
    relaunch();
    EXPECT_TRUE(m_settings->checkPreferencesPassword(QStringLiteral("Pässwort")));
    EXPECT_FALSE(m_settings->checkPreferencesPassword(QStringLiteral("opensesame")));
    // An empty password removes protection entirely, and the old password no longer matches.
    m_settings->setPreferencesPassword(QString());
    EXPECT_FALSE(m_settings->hasPreferencesPassword());
    EXPECT_FALSE(m_settings->checkPreferencesPassword(QStringLiteral("Pässwort")));
}

TEST_F(SettingsControllerTest, damagedVerifierAcceptsNothingAndNeverStalls)
{
    // A verifier with 2^40 iterations, a 4-byte salt and a 32-byte hash. The test completing shows
    // the check refuses it rather than running that many rounds.
    QVariantMap hostile{{QStringLiteral("Algorithm"), QStringLiteral("PBKDF2-SHA256")},
                        {QStringLiteral("Iterations"), qint64(1) << 40},
                        {QStringLiteral("Salt"), QByteArray("salt")},
                        {QStringLiteral("Hash"), QByteArray(32, 'x')}};
    m_standard->setObject(PasswordStore::VerifierKey, hostile);
    EXPECT_TRUE(m_settings->hasPreferencesPassword());
    EXPECT_FALSE(m_settings->checkPreferencesPassword(QStringLiteral("x")));
    // A single iteration with a 5-byte hash is refused too.
    hostile.insert(QStringLiteral("Iterations"), 1);
    hostile.insert(QStringLiteral("Hash"), QByteArray(5, 'x'));
    m_standard->setObject(PasswordStore::VerifierKey, hostile);
    EXPECT_FALSE(m_settings->checkPreferencesPassword(QStringLiteral("x")));
}

TEST_F(SettingsControllerTest, diagnosticsHoldTwelveSettingsAndNoPassword)
{
    SettingsController &s = *m_settings;
    // The password is set in plain text so the test can check that it never appears in the output.
    s.setPreferencesPassword(QStringLiteral("hunter2"));
    s.setIsPasswordProtectionEnabled(true);
    s.setActiveLanguageCodes({QStringLiteral("en")});
    s.setDefaultRate(190, QStringLiteral("en"));

    const QString info = s.diagnosticsInfo();
    EXPECT_FALSE(info.contains(QStringLiteral("hunter2")));
    ASSERT_TRUE(info.endsWith(QStringLiteral("\n\n")));
    // Entries are separated by blank lines and the text ends with "\n\n"; that ending is cut off
    // before splitting.
    const QStringList lines = info.chopped(2).split(QStringLiteral("\n\n"));
    const QStringList labels{QStringLiteral("backgroundColor"),
                             QStringLiteral("selectedTextBackgroundColor"),
                             QStringLiteral("doHighlightSpokenText"),
                             QStringLiteral("textHighlightMode"),
                             QStringLiteral("isUsingAutoLanguageDetection"),
                             QStringLiteral("isTextEditingAllowed"),
                             QStringLiteral("isPasswordProtectionEnabled"),
                             QStringLiteral("tagsPanelAllowed"),
                             QStringLiteral("formattingControlsAllowed"),
                             QStringLiteral("defaultDocumentTypingAttributes"),
                             QStringLiteral("activeLanguageCodes"),
                             QStringLiteral("defaultSpeechAttributesDictionary")};
    // Exactly twelve entries, in the fixed order of `labels`, each written as "label = value".
    ASSERT_EQ(lines.size(), 12) << info.toStdString();
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(lines[i].startsWith(labels[i] + QStringLiteral(" = "))) << lines[i].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("backgroundColor = ") + Color::white(1.0).description());
    // Booleans print as 1 or 0, and the highlight mode prints as a plain number.
    EXPECT_EQ(lines[2], QStringLiteral("doHighlightSpokenText = 1"));
    EXPECT_EQ(lines[3], QStringLiteral("textHighlightMode = 0"));
    EXPECT_EQ(lines[6], QStringLiteral("isPasswordProtectionEnabled = 1"));
    // The speech attributes entry contains the English rate of 190 set above.
    EXPECT_TRUE(lines[11].contains(QStringLiteral("OVDefaultRate = 190")));
}

TEST(SettingsControllerGroup, suiteNameComesFromTheTeamSetting)
{
    EXPECT_TRUE(SettingsController::appGroupIdentifier().endsWith(QStringLiteral(".com.quillfen.orvane")));
    // There are eight group keys; the typing attributes key is one of them and the shortcuts key
    // is not.
    EXPECT_EQ(SettingsController::appGroupContainerKeys().size(), 8);
    EXPECT_TRUE(SettingsController::isAppGroupContainerKey(QStringLiteral("OVDefaultDocumentTypingAttributeKey")));
    EXPECT_FALSE(SettingsController::isAppGroupContainerKey(QStringLiteral("OVGlobalShortcuts")));
}
