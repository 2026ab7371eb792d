// The feed parser on real-world RSS and Atom shapes, on its date forms and on
// hostile or broken documents, from bytes and over HTTP.
#include "FeedServer.h"

#include "mrb/MRBPathString.h"
#include "mrb/MRBRSSAttachedMedia.h"
#include "mrb/MRBRSSCloudService.h"
#include "mrb/MRBRSSEntry.h"
#include "mrb/MRBRSSFeed.h"
#include "mrb/MRBRSSParser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

namespace orvane {
namespace {

// Reads a file from the test data directory; if it cannot be opened the result is an empty array,
// which the parser rejects as NotWellFormed, so a missing fixture fails loudly instead of passing
// on an empty feed.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(ORVANE_SOURCE_DIR "/tests/mrb/data/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the expected instants in UTC so that comparisons do not depend on the machine's local
// zone.
QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// Uses EXPECT rather than ASSERT so that it can still return, and prints both the error string and
// its failure reason; the returned feed may be null, which is why callers check it before use.
std::shared_ptr<MRBRSSFeed> parsed(const QByteArray &document)
{
    MRBRSSParser parser;
    EXPECT_TRUE(parser.parseData(document)) << parser.parseError().toString().toStdString() << " "
                                            << parser.parseError().failureReason.toStdString();
    return parser.feed();
}

// Wraps the body in a channel with a title, because an item only becomes an article when it sits
// inside a channel.
QByteArray rssWithItem(const QByteArray &itemBody)
{
    return "<rss><channel><title>T</title><item>" + itemBody + "</item></channel></rss>";
}

// The fixture is one RSS channel that exercises channel metadata, a cloud element, two items and
// an enclosure, so every accessor below is checked against one known document.
TEST(MRBRSSParser, readsAnRSSChannelWithItsItems)
{
    const auto feed = parsed(fixture(QStringLiteral("rss-channel.xml")));
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->type(), MRBRSSFeed::RSS);
    EXPECT_EQ(feed->title(), u"Quillfen News");
    EXPECT_EQ(feed->url(), u"https://news.example.org/");
    EXPECT_EQ(feed->descriptionText(), u"What is new at Quillfen");
    EXPECT_EQ(feed->language(), u"en-us");
    EXPECT_EQ(feed->copyright(), u"© 2024 Quillfen");
    EXPECT_EQ(feed->author(), u"editor@example.org (The Editor)");
    EXPECT_EQ(feed->generator(), u"Hand-written");
    EXPECT_EQ(feed->date(), utc(2003, 6, 10, 4, 0, 0));
    EXPECT_EQ(feed->categories(), QStringList{QStringLiteral("Software")});
    EXPECT_EQ(feed->validTime(), 60.0);
    EXPECT_EQ(feed->iconURL(), u"https://news.example.org/icon.png");
    // The style sheet URL is kept exactly as written, while the style sheet content itself is
    // expected to stay null.
    EXPECT_EQ(feed->styleSheetURL(), u"http://127.0.0.1:1/rss.css");
    EXPECT_TRUE(feed->styleSheet().isNull());
    ASSERT_TRUE(feed->cloudService());
    EXPECT_EQ(feed->cloudService()->domain(), u"rpc.example.org");
    EXPECT_EQ(feed->cloudService()->port(), 80);
    EXPECT_EQ(feed->cloudService()->path(), u"/RPC2");
    EXPECT_EQ(feed->cloudService()->procedure(), u"pingMe");
    EXPECT_EQ(feed->cloudService()->protocol(), u"soap");

    ASSERT_EQ(feed->articles().size(), 2);
    const MRBRSSEntry &first = *feed->articles().at(0);
    EXPECT_EQ(first.title(), u"Orvane 2.1 is out");
    EXPECT_EQ(first.URL(), u"https://news.example.org/orvane-2-1");
    EXPECT_EQ(first.ID(), u"news-2-1");
    // CDATA keeps its markup as it is.
    EXPECT_EQ(first.summary(), u"<p>Read <b>faster</b> with <a href=\"https://example.org/\">tags</a>.</p>");
    EXPECT_EQ(first.categories(), (QStringList{QStringLiteral("OrvaneTrial/2.*"), QStringLiteral("Quillfen")}));
    EXPECT_EQ(first.date(), utc(2002, 9, 7, 9, 42, 31));
    EXPECT_EQ(first.comments(), u"https://news.example.org/orvane-2-1#comments");
    EXPECT_EQ(first.author(), u"writer@example.org");
    EXPECT_EQ(first.content(), u"<p>Full text</p>");
    ASSERT_TRUE(first.attachedMedia());
    EXPECT_EQ(first.attachedMedia()->URL(), u"https://news.example.org/tour.mp4");
    // A length beyond 32 bits saturates.
    EXPECT_EQ(first.attachedMedia()->length(), 2147483647);
    EXPECT_EQ(first.attachedMedia()->type(), u"video/mp4");

    const MRBRSSEntry &second = *feed->articles().at(1);
    EXPECT_EQ(second.summary(), u"Plain & simple");
    EXPECT_EQ(second.date(), utc(2000, 1, 1, 4, 59, 59));
    // The second item has no link, so its URL is null rather than empty, unlike the empty guid
    // case further down.
    EXPECT_TRUE(second.URL().isNull());
    EXPECT_FALSE(second.attachedMedia());
}

TEST(MRBRSSParser, readsAnAtomFeedWithItsEntries)
{
    const auto feed = parsed(fixture(QStringLiteral("atom-feed.xml")));
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->type(), MRBRSSFeed::Atom);
    EXPECT_EQ(feed->title(), u"Quillfen Atom");
    EXPECT_EQ(feed->descriptionText(), u"Atom news");
    EXPECT_EQ(feed->url(), u"https://news.example.org/atom");
    EXPECT_EQ(feed->ID(), u"urn:uuid:60a76c80-d399-11d9-b93C-0003939e0af6");
    EXPECT_EQ(feed->copyright(), u"Copyright Quillfen");
    EXPECT_EQ(feed->iconURL(), u"https://news.example.org/icon.png");
    // The e-mail came first, yet the name leads.
    EXPECT_EQ(feed->author(), u"Quillfen Team (news@example.org)");
    EXPECT_EQ(feed->categories(), QStringList{QStringLiteral("Software")});
    EXPECT_EQ(feed->date(), utc(2003, 12, 13, 18, 30, 2));

    ASSERT_EQ(feed->articles().size(), 2);
    const MRBRSSEntry &entry = *feed->articles().at(0);
    EXPECT_EQ(entry.URL(), u"https://news.example.org/2003/12/13/atom03");
    EXPECT_EQ(entry.ID(), u"urn:uuid:1225c695-cfb8-4ebb-aaaa-80da344efa6a");
    EXPECT_EQ(entry.summary(), u"<p>Some text.</p>");
    EXPECT_EQ(entry.categories(), QStringList{QStringLiteral("OrvaneTrial/2.1.*")});
    EXPECT_EQ(entry.author(), u"Robot");
    EXPECT_EQ(entry.content(), u"<p>All of it.</p>");
    EXPECT_EQ(entry.copyright(), u"Entry rights");
    EXPECT_EQ(entry.date(), utc(2003, 12, 13, 17, 30, 2));
    // Only the date of the second entry is checked here; its other fields are covered by the first
    // entry.
    EXPECT_EQ(feed->articles().at(1)->date(), utc(1998, 7, 1, 12, 0, 0));
}

// Table of tiny documents, each paired with a lambda that checks the one field the case is about.
TEST(MRBRSSParser, takesTheRightFieldsFromSmallDocuments)
{
    struct Case {
        const char *name;
        QByteArray document;
        std::function<void(const MRBRSSFeed &)> check;
    };
    const std::vector<Case> cases{
        {"an author name alone", "<feed><author><name>Only</name></author></feed>",
         [](const MRBRSSFeed &f) { EXPECT_EQ(f.author(), u"Only"); }},
        {"name before e-mail", "<feed><author><name>N</name><email>e@x</email></author></feed>",
         [](const MRBRSSFeed &f) { EXPECT_EQ(f.author(), u"N (e@x)"); }},
        {"RSS link text without attribute", rssWithItem("<link>https://a.example/</link>"),
         [](const MRBRSSFeed &f) { EXPECT_EQ(f.articles().at(0)->URL(), u"https://a.example/"); }},
        {"the last of several links", "<feed><entry><link href=\"a\"/><link href=\"b\"/></entry></feed>",
         [](const MRBRSSFeed &f) { EXPECT_EQ(f.articles().at(0)->URL(), u"b"); }},
        {"a category term wins over its text", rssWithItem("<category term=\"T\">text</category>"),
         [](const MRBRSSFeed &f) { EXPECT_EQ(f.articles().at(0)->categories(), QStringList{QStringLiteral("T")}); }},
        {"white space around text stays", rssWithItem("<title>\n  Spaced  \n</title>"),
         [](const MRBRSSFeed &f) { EXPECT_EQ(f.articles().at(0)->title(), u"\n  Spaced  \n"); }},
        {"an empty element is empty, not absent", rssWithItem("<guid></guid>"),
         [](const MRBRSSFeed &f) {
             // Null and empty must both be tested, because an element that is present but empty is
             // expected to give an empty, non-null string.
             EXPECT_FALSE(f.articles().at(0)->ID().isNull());
             EXPECT_TRUE(f.articles().at(0)->ID().isEmpty());
         }},
        {"ttl of letters", "<rss><channel><ttl>soon</ttl></channel></rss>",
         [](const MRBRSSFeed &f) { EXPECT_EQ(f.validTime(), 0.0); }},
        {"ttl with a fraction", "<rss><channel><ttl>7.5</ttl></channel></rss>",
         [](const MRBRSSFeed &f) { EXPECT_EQ(f.validTime(), 7.5); }},
        {"a port beyond 32 bits", "<rss><channel><cloud port=\"-99999999999\"/></channel></rss>",
         [](const MRBRSSFeed &f) { EXPECT_EQ(f.cloudService()->port(), -2147483648LL); }},
        {"an item outside a channel is not an article", "<rss><item><title>x</title></item></rss>",
         [](const MRBRSSFeed &f) { EXPECT_TRUE(f.articles().isEmpty()); }},
        {"an RSS 1.0 document parses without articles",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><channel><title>R</title></channel>"
         "<item><title>i</title></item></rdf:RDF>",
         [](const MRBRSSFeed &f) {
             // An RDF root counts as RSS, yet the items are siblings of the channel rather than
             // children, so none become articles and the channel title also stays null.
             EXPECT_EQ(f.type(), MRBRSSFeed::RSS);
             EXPECT_TRUE(f.articles().isEmpty());
             EXPECT_TRUE(f.title().isNull());
         }},
        {"an external DTD's undeclared entity is dropped",
         "<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
         "\"http://my.netscape.com/publish/formats/rss-0.91.dtd\">"
         "<rss><channel><title>A&nbsp;B</title></channel></rss>",
         [](const MRBRSSFeed &f) { EXPECT_EQ(f.title(), u"AB"); }},
    };
    // SCOPED_TRACE tags each failure with the case name; the null check matters because parsed()
    // only records a failed parse, and dereferencing a null feed would crash the test run.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto feed = parsed(c.document);
        if (feed)
            c.check(*feed);
    }
}

// Only an xml-stylesheet instruction whose type is text/css and whose attributes use double quotes
// is accepted; attribute order and spaces around '=' do not matter.
TEST(MRBRSSParser, takesOnlyADoubleQuotedCSSStyleSheet)
{
    const std::vector<std::pair<QByteArray, QString>> cases{
        {R"(<?xml-stylesheet type="text/css" href="news.css"?>)", QStringLiteral("news.css")},
        {R"(<?xml-stylesheet href="news.css" type = "text/css"?>)", QStringLiteral("news.css")},
        {R"(<?xml-stylesheet type="text/xsl" href="news.xsl"?>)", QString()},
        {R"(<?xml-stylesheet type='text/css' href='news.css'?>)", QString()},
        {R"(<?other type="text/css" href="news.css"?>)", QString()},
    };
    for (const auto &[instruction, expected] : cases) {
        SCOPED_TRACE(instruction.toStdString());
        const auto feed = parsed(instruction + "<rss/>");
        ASSERT_TRUE(feed);
        EXPECT_EQ(feed->styleSheetURL(), expected);
        // Checked separately because a null and an empty QString compare equal, so the line above
        // alone could not tell a missing URL from an empty one.
        EXPECT_EQ(feed->styleSheetURL().isNull(), expected.isNull());
    }
}

// Covers the two textual date families and the inputs that must come back as an invalid QDateTime.
TEST(MRBRSSParser, readsDatesInTheRFC822AndISO8601Forms)
{
    const std::vector<std::pair<QString, QDateTime>> cases{
        {QStringLiteral("Sat, 07 Sep 2002 09:42:31 +0000"), utc(2002, 9, 7, 9, 42, 31)},
        {QStringLiteral("Sat, 7 Sep 2002 09:42:31 GMT"), utc(2002, 9, 7, 9, 42, 31)},
        {QStringLiteral("Sat, 07 Sep 2002 09:42:31 EST"), utc(2002, 9, 7, 14, 42, 31)},
        {QStringLiteral("07 Sep 2002 09:42 +0130"), utc(2002, 9, 7, 8, 12, 0)},
        {QStringLiteral("Sat, 07 September 2002 09:42:31"), utc(2002, 9, 7, 9, 42, 31)},
        {QStringLiteral("Thu, 01 Jan 98 00:00:00 UT"), utc(1998, 1, 1, 0, 0, 0)},
        {QStringLiteral("Mon, 01 Jan 1900 00:00:00 +0000"), utc(1900, 1, 1, 0, 0, 0)},
        {QStringLiteral(" 2003-12-13T18:30:02Z\n"), utc(2003, 12, 13, 18, 30, 2)},
        {QStringLiteral("2003-12-13T18:30:02.25-05:00"), utc(2003, 12, 13, 23, 30, 2).addMSecs(250)},
        {QStringLiteral("2003-12-13T18:30:02+0100"), utc(2003, 12, 13, 17, 30, 2)},
        {QStringLiteral("1970-01-01T00:00:00"), utc(1970, 1, 1, 0, 0, 0)},
        {QStringLiteral("2003-12-13"), utc(2003, 12, 13, 0, 0, 0)},
        {QStringLiteral("Sun, 30 Feb 2003 10:00:00 GMT"), QDateTime()},
        {QStringLiteral("Sat, 07 Sep 2002 25:00:00 GMT"), QDateTime()},
        {QStringLiteral("Sat, 07 Sep 2002 09:42:31 XYZ"), QDateTime()},
        {QStringLiteral("2003-13-01T00:00:00Z"), QDateTime()},
        {QStringLiteral("0000-01-01T00:00:00Z"), QDateTime()},
        {QStringLiteral("yesterday"), QDateTime()},
        {QString(), QDateTime()},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        const QDateTime date = MRBRSSParser::dateFromString(text);
        // Validity is compared first; only then are the instants compared in milliseconds since
        // the epoch, so the time zone each value carries does not matter.
        EXPECT_EQ(date.isValid(), expected.isValid());
        if (expected.isValid()) {
            EXPECT_EQ(date.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        }
    }
}

TEST(MRBRSSParser, refusesDocumentsThatCannotBeRead)
{
    // Although these elements are never closed, the case expects TooDeep rather than
    // NotWellFormed, so the depth limit must be reached before the parser runs out of input.
    QByteArray deep = "<rss>";
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    // The text alone fills maxDocumentSize, so the surrounding tags push the document past the
    // limit by exactly their own length.
    QByteArray huge = "<rss><channel><title>";
    huge += QByteArray(MRBRSSParser::maxDocumentSize, 'x');
    huge += "</title></channel></rss>";
    // Each case holds a name for the trace, the bytes to parse and the expected error code.
    const std::vector<std::tuple<const char *, QByteArray, int>> cases{
        {"malformed", "<rss><channel><title>x</channel></rss>", MRBRSSParser::NotWellFormed},
        {"truncated", "<rss><channel><title>x", MRBRSSParser::NotWellFormed},
        {"empty", "", MRBRSSParser::NotWellFormed},
        {"not XML", "{\"json\": true}", MRBRSSParser::NotWellFormed},
        {"an undeclared entity", "<rss><channel><title>&nbsp;</title></channel></rss>", MRBRSSParser::NotWellFormed},
        {"entity expansion",
         "<!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><rss><channel><title>&c;&c;&c;</title></channel></rss>",
         MRBRSSParser::DeclaresEntities},
        {"an external entity",
         "<!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><rss><channel><title>&x;</title></channel></rss>",
         MRBRSSParser::DeclaresEntities},
        {"deep nesting", deep, MRBRSSParser::TooDeep},
        {"a huge document", huge, MRBRSSParser::TooLarge},
    };
    for (const auto &[name, document, code] : cases) {
        SCOPED_TRACE(name);
        MRBRSSParser parser;
        EXPECT_FALSE(parser.parseData(document));
        // Every failure shares one domain and one user-facing description, so only the code and
        // failureReason tell the causes apart.
        EXPECT_EQ(parser.parseError().domain, MRBRSSParser::ErrorDomain);
        EXPECT_EQ(parser.parseError().code, code) << parser.parseError().failureReason.toStdString();
        EXPECT_EQ(parser.parseError().description, u"The news feed cannot be read.");
    }
}

TEST(MRBRSSParser, tellsItsDelegateOfTheOutcome)
{
    // Counts the delegate callbacks; a success is counted only when a non-null feed is handed
    // over.
    struct Recorder : MRBRSSParserDelegate {
        int parsed = 0;
        int failed = 0;
        void rssParserDidParseFeed(MRBRSSParser &, const std::shared_ptr<MRBRSSFeed> &feed) override
        {
            parsed += feed ? 1 : 0;
        }
        void rssParserErrorOccurred(MRBRSSParser &, const platform::Error &) override { ++failed; }
    } recorder;
    // The URL is empty because parseData() works from bytes and needs no address.
    MRBRSSParser parser(QUrl(), &recorder);
    EXPECT_TRUE(parser.parseData("<rss/>"));
    // An unclosed root must fail and reach the delegate's error callback exactly once.
    EXPECT_FALSE(parser.parseData("<rss>"));
    EXPECT_EQ(recorder.parsed, 1);
    EXPECT_EQ(recorder.failed, 1);
    // The parser may run again; each run starts from an empty feed.
    EXPECT_TRUE(parser.parseData("<feed><title>again</title></feed>"));
    EXPECT_EQ(parser.feed()->title(), u"again");
    // A successful run leaves a null error, so state from the earlier failed run does not carry
    // over.
    EXPECT_TRUE(parser.parseError().isNull());
}

TEST(MRBRSSParser, loadsDocumentsOverHTTPButNotErrorPages)
{
    // Local HTTP server whose routes take either bare bytes or a status, content type and body
    // triple.
    test::FeedServer server;
    server.setRoute(QStringLiteral("/feed.xml"), fixture(QStringLiteral("rss-channel.xml")));
    server.setRoute(QStringLiteral("/gone.xml"), {404, "text/html", "<html><body>gone</body></html>"});
    server.setRoute(QStringLiteral("/broken.xml"), {500, "application/xml", "<rss><channel/></rss>"});
    // One byte over the limit; when the data comes over HTTP the expected code is CannotLoad, not
    // TooLarge.
    server.setRoute(QStringLiteral("/huge.xml"), QByteArray(MRBRSSParser::maxDocumentSize + 1, ' '));

    // The query string does not stop the request from reaching the /feed.xml route, and the whole
    // fixture parses into two articles.
    MRBRSSParser good(QUrl(server.baseUrl() + QStringLiteral("/feed.xml?app=x")), nullptr);
    ASSERT_TRUE(good.parse());
    EXPECT_EQ(good.feed()->articles().size(), 2);

    // An error status rejects the page even when its body is valid XML, as on the 500 route; the
    // oversized body and an unrouted path also end as CannotLoad with no feed.
    for (const QString &path : {QStringLiteral("/gone.xml"), QStringLiteral("/broken.xml"), QStringLiteral("/huge.xml"),
                                QStringLiteral("/missing.xml")}) {
        SCOPED_TRACE(path.toStdString());
        MRBRSSParser parser(QUrl(server.baseUrl() + path), nullptr);
        EXPECT_FALSE(parser.parse());
        EXPECT_FALSE(parser.feed());
        EXPECT_EQ(parser.parseError().code, MRBRSSParser::CannotLoad);
    }
    // parse() is expected to refuse a file URL even though the same file parses fine from bytes.
    MRBRSSParser local(QUrl::fromLocalFile(QStringLiteral(ORVANE_SOURCE_DIR "/tests/mrb/data/rss-channel.xml")), nullptr);
    EXPECT_FALSE(local.parse());
}

// Appending adds a separator only when the path does not already end in one, keeps colons inside a
// component, and deleting the last component of a one-level path leaves the root.
TEST(MRBPathString, appendsAndDeletesComponents)
{
    QString path = QStringLiteral("/");
    MRB_appendPathComponent(path, u"rss");
    EXPECT_EQ(path, u"/rss");
    MRB_appendPathComponent(path, u"dc:date");
    EXPECT_EQ(path, u"/rss/dc:date");
    MRB_deleteLastPathComponent(path);
    EXPECT_EQ(path, u"/rss");
    MRB_deleteLastPathComponent(path);
    EXPECT_EQ(path, u"/");
}

} // namespace
} // namespace orvane
