// The news records in their keyed-archive and dictionary forms: what is written,
// what absent fields leave out, and the version rule on reading.
#include "mrb/MRBRSSAggregatorSettings.h"
#include "mrb/MRBRSSAttachedMedia.h"
#include "mrb/MRBRSSCloudService.h"
#include "mrb/MRBRSSCoding.h"
#include "mrb/MRBRSSEntry.h"
#include "mrb/MRBRSSFeed.h"
#include "mrb/MRBRSSFeedUpdateInfo.h"

#include "platform/foundation/CodingRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace orvane {
namespace {

using platform::PropertyList;

// The archived object entries of a given class, each as its dictionary.
QList<PropertyList::Dictionary> archivedObjectsOfClass(const QByteArray &archive, const QString &className)
{
    QList<PropertyList::Dictionary> found;
    // An unparsable archive gives back an empty list, so a caller's size assertion reports the
    // failure without crashing.
    const auto plist = PropertyList::fromBytes(archive);
    if (!plist)
        return found;
    // Every archived value sits in the flat $objects array, and objects refer to one another by
    // UID indexes into that same array.
    const PropertyList objects = plist->value(QStringLiteral("$objects"));
    for (const PropertyList &object : objects.toArray()) {
        // Strings, numbers and class description entries also live in $objects, so only
        // dictionaries that point at a class through $class count as encoded objects.
        if (!object.isDictionary() || !object.contains(QStringLiteral("$class")))
            continue;
        // The $class value is a UID, read here as the index of the class description within the
        // same $objects array.
        const PropertyList classEntry = objects.at(qsizetype(object.value(QStringLiteral("$class")).toUid()));
        // Only the exact $classname is compared, so an object whose class merely inherits from
        // className is not collected.
        if (classEntry.value(QStringLiteral("$classname")).toString() == className)
            found.append(object.toDictionary());
    }
    return found;
}

// Builds a feed with every field, its cloud service and one entry with attached media set to
// non-default values, so a field lost in the round trip cannot pass as a default.
std::shared_ptr<MRBRSSFeed> fullFeed()
{
    auto feed = std::make_shared<MRBRSSFeed>();
    feed->setType(MRBRSSFeed::Atom);
    feed->setStyleSheet(QStringLiteral("body { color: red }"));
    feed->setStyleSheetURL(QStringLiteral("https://example.org/a.css"));
    feed->setTitle(QStringLiteral("Title"));
    feed->setDescriptionText(QStringLiteral("Description"));
    feed->setUrl(QStringLiteral("https://example.org/"));
    feed->setDate(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 500), QTimeZone::utc()));
    feed->setAuthor(QStringLiteral("Author"));
    feed->setID(QStringLiteral("feed-id"));
    feed->setLanguage(QStringLiteral("de"));
    feed->setCopyright(QStringLiteral("©"));
    feed->categories() = {QStringLiteral("a"), QStringLiteral("b")};
    feed->setGenerator(QStringLiteral("gen"));
    feed->setValidTime(7.5);
    feed->setIconURL(QStringLiteral("https://example.org/i.png"));
    auto cloud = std::make_shared<MRBRSSCloudService>();
    cloud->setDomain(QStringLiteral("d"));
    cloud->setPort(8080);
    cloud->setPath(QStringLiteral("/p"));
    cloud->setProcedure(QStringLiteral("proc"));
    cloud->setProtocol(QStringLiteral("xml-rpc"));
    feed->setCloudService(cloud);
    auto entry = std::make_shared<MRBRSSEntry>();
    entry->setTitle(QStringLiteral("Entry"));
    entry->setURL(QStringLiteral("https://example.org/e"));
    entry->setID(QStringLiteral("e1"));
    entry->setDate(QDateTime(QDate(2024, 2, 29), QTime(12, 0), QTimeZone::utc()));
    entry->setSummary(QStringLiteral("<p>summary</p>"));
    entry->categories() = {QStringLiteral("OrvaneTrial/*")};
    entry->setComments(QStringLiteral("c"));
    entry->setContent(QStringLiteral("content"));
    entry->setCopyright(QStringLiteral("r"));
    entry->setAuthor(QStringLiteral("w"));
    auto media = std::make_shared<MRBRSSAttachedMedia>();
    media->setURL(QStringLiteral("https://example.org/m.mp4"));
    // 5000000000 is above the 32-bit limits (about 2.1e9 signed, 4.29e9 unsigned), so the length
    // only survives if it is kept as a 64-bit integer.
    media->setLength(5000000000LL);
    media->setType(QStringLiteral("video/mp4"));
    entry->setAttachedMedia(media);
    // The entry becomes the feed's only article, which the test reads back through first().
    feed->articles().append(entry);
    return feed;
}

TEST(MRBRSSRecords, aFeedKeepsEveryFieldThroughItsArchive)
{
    const auto original = fullFeed();
    const QByteArray archive = MRBRSSCoding::archivedData(original);
    ASSERT_FALSE(archive.isEmpty());
    // unarchivedRecord reads the archive as the named class and gives null when it cannot, so
    // ASSERT_TRUE stops the test before a null feed is dereferenced.
    const auto feed = MRBRSSCoding::unarchivedRecord<MRBRSSFeed>(archive, MRBRSSFeed::ClassName);
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->type(), MRBRSSFeed::Atom);
    EXPECT_EQ(feed->styleSheet(), original->styleSheet());
    EXPECT_EQ(feed->styleSheetURL(), original->styleSheetURL());
    EXPECT_EQ(feed->title(), u"Title");
    EXPECT_EQ(feed->descriptionText(), u"Description");
    EXPECT_EQ(feed->url(), original->url());
    EXPECT_EQ(feed->date(), original->date()); // before 2001, with milliseconds
    EXPECT_EQ(feed->author(), u"Author");
    EXPECT_EQ(feed->ID(), u"feed-id");
    EXPECT_EQ(feed->language(), u"de");
    EXPECT_EQ(feed->copyright(), u"©");
    EXPECT_EQ(feed->categories(), original->categories());
    EXPECT_EQ(feed->generator(), u"gen");
    EXPECT_EQ(feed->validTime(), 7.5);
    EXPECT_EQ(feed->iconURL(), original->iconURL());
    ASSERT_TRUE(feed->cloudService());
    EXPECT_EQ(feed->cloudService()->port(), 8080);
    EXPECT_EQ(feed->cloudService()->procedure(), u"proc");
    EXPECT_EQ(feed->cloudService()->protocol(), u"xml-rpc");
    // Exactly one article must come back, so nested entries are neither dropped nor duplicated.
    ASSERT_EQ(feed->articles().size(), 1);
    const MRBRSSEntry &entry = *feed->articles().first();
    EXPECT_EQ(entry.title(), u"Entry");
    EXPECT_EQ(entry.URL(), u"https://example.org/e");
    EXPECT_EQ(entry.ID(), u"e1");
    EXPECT_EQ(entry.date(), original->articles().first()->date());
    EXPECT_EQ(entry.summary(), u"<p>summary</p>");
    EXPECT_EQ(entry.categories(), QStringList{QStringLiteral("OrvaneTrial/*")});
    EXPECT_EQ(entry.comments(), u"c");
    EXPECT_EQ(entry.content(), u"content");
    EXPECT_EQ(entry.copyright(), u"r");
    EXPECT_EQ(entry.author(), u"w");
    ASSERT_TRUE(entry.attachedMedia());
    EXPECT_EQ(entry.attachedMedia()->length(), 5000000000LL);
    EXPECT_EQ(entry.attachedMedia()->type(), u"video/mp4");

    // Every record carries both version keys as numbers.
    const auto feeds = archivedObjectsOfClass(archive, MRBRSSFeed::ClassName);
    ASSERT_EQ(feeds.size(), 1);
    EXPECT_TRUE(feeds.first().contains(QStringLiteral("MRBRSSFeedVersionKey")));
    EXPECT_TRUE(feeds.first().contains(QStringLiteral("MRBRSSFeedMinimalCompatibleVersionKey")));
    // The type enum must be written as an integer and the valid time as a real, not both as one
    // generic number type.
    EXPECT_TRUE(feeds.first().value(MRBRSSFeed::TypeKey).isInteger());
    EXPECT_TRUE(feeds.first().value(MRBRSSFeed::ValidTimeKey).isReal());
}

TEST(MRBRSSRecords, absentFieldsLeaveNoKeys)
{
    // A default feed has null strings, no cloud service and an invalid date, which are exactly the
    // fields expected to leave no key.
    auto feed = std::make_shared<MRBRSSFeed>();
    // The empty entry gives the articles list one element, so absent fields inside a nested entry
    // are also read back below.
    feed->articles().append(std::make_shared<MRBRSSEntry>());
    const QByteArray archive = MRBRSSCoding::archivedData(feed);
    const auto feeds = archivedObjectsOfClass(archive, MRBRSSFeed::ClassName);
    ASSERT_EQ(feeds.size(), 1);
    const QStringList keys = feeds.first().keys();
    // A null string, a null cloud service and an invalid date are each left out of the dictionary
    // rather than written as empty values.
    for (const QString &absent : {MRBRSSFeed::StyleSheetKey, MRBRSSFeed::StyleSheetURLKey, MRBRSSFeed::CloudServiceKey,
                                  MRBRSSFeed::DateKey, MRBRSSFeed::TitleKey})
        EXPECT_FALSE(keys.contains(absent)) << absent.toStdString();
    // Numbers and lists are written even at their defaults: the categories key appears although
    // the list is empty.
    for (const QString &present : {MRBRSSFeed::TypeKey, MRBRSSFeed::ValidTimeKey, MRBRSSFeed::ArticlesKey,
                                   MRBRSSFeed::CategoriesKey})
        EXPECT_TRUE(keys.contains(present)) << present.toStdString();

    const auto read = MRBRSSCoding::unarchivedRecord<MRBRSSFeed>(archive, MRBRSSFeed::ClassName);
    ASSERT_TRUE(read);
    // A missing key reads back as a null string, not an empty one, so isNull tells the two apart.
    EXPECT_TRUE(read->styleSheet().isNull());
    EXPECT_TRUE(read->styleSheetURL().isNull());
    EXPECT_FALSE(read->cloudService());
    EXPECT_TRUE(read->categories().isEmpty());
    ASSERT_EQ(read->articles().size(), 1);
    EXPECT_TRUE(read->articles().first()->title().isNull());
    // The entry had no date key, so its date reads back as an invalid QDateTime.
    EXPECT_FALSE(read->articles().first()->date().isValid());
}

// An entry as a later version of the program might write it.
class LaterEntry final : public platform::Coding
{
public:
    explicit LaterEntry(qint64 minimalVersion) : m_minimalVersion(minimalVersion) {}
    QString className() const override { return MRBRSSEntry::ClassName; }
    // The chain names MRBRSSEntry::ClassName first, so the archive records this object under the
    // entry's class name and the reader decodes it as an MRBRSSEntry.
    QStringList classChain() const override { return {MRBRSSEntry::ClassName, QStringLiteral("NSObject")}; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        // The title and ID are written as a normal entry writes them; whether they are read back
        // depends only on the minimal version written below.
        coder.encodeString(QStringLiteral("Future"), MRBRSSEntry::TitleKey);
        coder.encodeString(QStringLiteral("f1"), MRBRSSEntry::IDKey);
        // No version key is written, only the minimal compatible version, so that value alone
        // decides how the record reads.
        coder.encodeObject(platform::ArchiveValue::fromInteger(m_minimalVersion),
                           QStringLiteral("MRBRSSEntryMinimalCompatibleVersionKey"));
    }
    bool initWithCoder(platform::KeyedUnarchiver &) override { return false; }

private:
    qint64 m_minimalVersion;
};

TEST(MRBRSSRecords, anEntryOfALaterFormatReadsAsAnEmptyEntry)
{
    MRBRSSCoding::registerClasses();
    // 1 is a format this reader accepts, 2 is a later one, and -1 exercises how the sign of the
    // stored number is handled.
    for (const qint64 minimal : {qint64(1), qint64(2), qint64(-1)}) {
        SCOPED_TRACE(minimal);
        const QByteArray archive = MRBRSSCoding::archivedData(std::make_shared<LaterEntry>(minimal));
        const auto entry = MRBRSSCoding::unarchivedRecord<MRBRSSEntry>(archive, MRBRSSEntry::ClassName);
        ASSERT_TRUE(entry);
        // -1 compares as a huge unsigned number.
        EXPECT_EQ(entry->title().isNull(), minimal != 1);
        EXPECT_EQ(entry->ID().isNull(), minimal != 1);
        // LaterEntry writes no categories, so the list is empty whichever way the version rule
        // decides.
        EXPECT_TRUE(entry->categories().isEmpty());
    }
}

TEST(MRBRSSRecords, settingsFollowTheVersionRuleInTheirDictionaryForm)
{
    const QString versionKey = QStringLiteral("MRBRSSAggregatorSettingsVersionKey");
    const QString minimalKey = QStringLiteral("MRBRSSAggregatorSettingsMinimalCompatibleVersionKey");
    const QString idsKey = MRBRSSAggregatorSettings::ReadArticleIDsKey;
    const QVariantList ids{QStringLiteral("a"), QStringLiteral("b")};
    // Each case is a label, the optional dictionary passed in and the expected optional ID set;
    // nullopt means the reader kept no IDs at all.
    const std::vector<std::tuple<const char *, std::optional<QVariantMap>, std::optional<QSet<QString>>>> cases{
        {"no dictionary", std::nullopt, std::nullopt},
        {"no minimal version", QVariantMap{{idsKey, ids}}, std::nullopt},
        {"a later format", QVariantMap{{minimalKey, 2}, {idsKey, ids}}, std::nullopt},
        {"a negative minimal version, compared signed", QVariantMap{{minimalKey, -1}, {idsKey, ids}},
         QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}},
        {"no ID array", QVariantMap{{minimalKey, 1}}, QSet<QString>{}},
        {"IDs", QVariantMap{{minimalKey, 1}, {versionKey, 1}, {idsKey, ids}},
         QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const auto &[name, dictionary, expected] : cases) {
        SCOPED_TRACE(name);
        // Each case uses a fresh settings object, so IDs from an earlier case cannot carry over.
        MRBRSSAggregatorSettings settings;
        settings.initWithDictionaryRepresentation(dictionary);
        EXPECT_EQ(settings.readArticleIDs(), expected);
    }

    MRBRSSAggregatorSettings none;
    // With no IDs, the dictionary holds only the two version keys, both 1, and no ID key.
    EXPECT_EQ(none.dictionaryRepresentation(), (QVariantMap{{versionKey, 1}, {minimalKey, 1}}));
    MRBRSSAggregatorSettings some(QSet<QString>{QStringLiteral("x")});
    // The set is written as a list; with a single element its order is fixed, which makes the
    // comparison with a list exact.
    EXPECT_EQ(some.dictionaryRepresentation().value(idsKey).toList(), QVariantList{QStringLiteral("x")});
    // The dictionary form goes into an XML property list.
    EXPECT_TRUE(PropertyList::fromVariant(some.dictionaryRepresentation())->toXml());
}

TEST(MRBRSSRecords, settingsTellTheirObserversOfEveryChange)
{
    MRBRSSAggregatorSettings settings;
    std::vector<std::optional<QSet<QString>>> olds;
    // addObserver returns a handle, which is the only way to remove this observer later.
    const int handle = settings.addObserver([&](const auto &old) { olds.push_back(old); });
    settings.setReadArticleIDs(QSet<QString>{QStringLiteral("a")});
    // Going back to nullopt is a change too, and the observer receives the previous set {a}.
    settings.setReadArticleIDs(std::nullopt);
    settings.removeObserver(handle);
    // After the removal this change reaches no observer, which is why two old values are recorded
    // and not three.
    settings.setReadArticleIDs(QSet<QString>{});
    ASSERT_EQ(olds.size(), 2u);
    // The first old value is the initial state of the settings, which holds no set.
    EXPECT_FALSE(olds[0].has_value());
    EXPECT_EQ(olds[1], QSet<QString>{QStringLiteral("a")});
}

TEST(MRBRSSRecords, anUpdateRecordKeepsItsFields)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // Without a date the record takes the current time, so that time must fall between the two
    // clock readings around its construction.
    MRBRSSFeedUpdateInfo now(std::nullopt, MRBRSSFeedUpdateInfo::Failed, QStringLiteral("de"));
    EXPECT_GE(now.date(), before);
    EXPECT_LE(now.date(), QDateTime::currentDateTimeUtc());

    // 29 February 2000 is a leap day (2000 is divisible by 400), so the date only reads back equal
    // if it is converted exactly.
    const QDateTime date(QDate(2000, 2, 29), QTime(1, 2, 3), QTimeZone::utc());
    const auto record = std::make_shared<MRBRSSFeedUpdateInfo>(date, MRBRSSFeedUpdateInfo::Succeeded, QStringLiteral("fr"));
    const auto read = MRBRSSCoding::unarchivedRecord<MRBRSSFeedUpdateInfo>(MRBRSSCoding::archivedData(record),
                                                                           MRBRSSFeedUpdateInfo::ClassName);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->date(), date);
    EXPECT_EQ(read->state(), MRBRSSFeedUpdateInfo::Succeeded);
    EXPECT_EQ(read->languageCode(), u"fr");

    // A record of another class in the file is not taken for one.
    EXPECT_FALSE(MRBRSSCoding::unarchivedRecord<MRBRSSFeed>(MRBRSSCoding::archivedData(record), MRBRSSFeed::ClassName));
    // Bytes that are not a property list also give null.
    EXPECT_FALSE(MRBRSSCoding::unarchivedRecord<MRBRSSFeed>(QByteArray("garbage"), MRBRSSFeed::ClassName));
}

TEST(MRBRSSRecords, settingsKeepTheirSetInTheKeyedForm)
{
    auto settings = std::make_shared<MRBRSSAggregatorSettings>(QSet<QString>{QStringLiteral("a"), QStringLiteral("b")});
    const auto read = MRBRSSCoding::unarchivedRecord<MRBRSSAggregatorSettings>(MRBRSSCoding::archivedData(settings),
                                                                               MRBRSSAggregatorSettings::ClassName);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->readArticleIDs(), settings->readArticleIDs());
    auto empty = std::make_shared<MRBRSSAggregatorSettings>();
    const auto readEmpty = MRBRSSCoding::unarchivedRecord<MRBRSSAggregatorSettings>(MRBRSSCoding::archivedData(empty),
                                                                                    MRBRSSAggregatorSettings::ClassName);
    ASSERT_TRUE(readEmpty);
    // Settings made without IDs read back with none rather than an empty set, so the keyed form
    // keeps the difference between none and empty.
    EXPECT_FALSE(readEmpty->readArticleIDs().has_value());
}

} // namespace
} // namespace orvane
