// The News view over a news manager with a cached feed: the rows, marking an
// article read by selecting it, the article page, links and the split limits.
// With ORVANE_NEWS_SCREENSHOT set, the view is also saved there as a PNG.
#include "mrb/view/MRBRSSArticleBrowser.h"
#include "mrb/view/MRBRSSArticleCell.h"
#include "mrb/view/MRBRSSArticlesViewController.h"

#include "mrb/MRBRSSAggregatorManager.h"
#include "mrb/MRBRSSAggregatorSettings.h"
#include "mrb/MRBRSSCoding.h"
#include "mrb/MRBRSSEntry.h"
#include "mrb/MRBRSSFeed.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace orvane {
namespace {

using platform::NotificationCenter;

// Builds an entry from the four fields that vary between the test articles; every entry gets the
// same single category.
std::shared_ptr<MRBRSSEntry> article(const QString &id, const QString &title, const QDateTime &date,
                                     const QString &summary)
{
    auto entry = std::make_shared<MRBRSSEntry>();
    entry->setID(id);
    entry->setTitle(title);
    entry->setDate(date);
    entry->setSummary(summary);
    entry->categories().append(QStringLiteral("Quillfen"));
    return entry;
}

// Noon UTC stays on the same calendar day under any shift of up to eleven hours either way.
QDateTime day(int year, int month, int dayOfMonth)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(12, 0), QTimeZone::utc());
}

class MRBRSSArticlesViewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto feed = std::make_shared<MRBRSSFeed>();
        feed->setStyleSheet(QStringLiteral("body { font-family: sans-serif; color: #223; } h2 { color: #1d5fb4; }"));
        // The articles are stored out of date order, and the third one is a full HTML page with a
        // head, a link and a remote image, used by the page and link tests.
        feed->articles() = {
            article(QStringLiteral("old"), QStringLiteral("Orvane 1.0 reads aloud"), day(1999, 12, 31),
                    QStringLiteral("<h2>Orvane 1.0</h2><p>The first version.</p>")),
            article(QString(), QStringLiteral("A note without an ID"), QDateTime(), QStringLiteral("<p>Note</p>")),
            article(QStringLiteral("new"), QStringLiteral("Orvane 2.1: chapters, custom tags and export to M4A"),
                    day(2024, 5, 2),
                    QStringLiteral("<html><head><title>x</title></head><body><h2>What is new</h2>"
                                   "<p>Jump by <b>chapter</b>, build your own tags and export the reading. "
                                   "<a href=\"https://example.org/orvane\">Read more</a>.</p>"
                                   "<img src=\"https://tracker.example/pixel.png\"/></body></html>")),
            article(QStringLiteral("mid"), QStringLiteral("Pronunciations per language"), day(2023, 11, 20),
                    QStringLiteral("<p>Teach Orvane how to say names.</p>")),
        };
        // QTemporaryDir creates its directory when it is constructed, and isValid is false if that
        // failed.
        ASSERT_TRUE(cache.isValid());
        QFile file(cache.filePath(MRBRSSAggregatorManager::CacheFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The archive is written under the manager's cache file name and closed before the manager
        // is built, so the manager can find the full cached feed.
        file.write(MRBRSSCoding::archivedData(feed));
        file.close();
        manager = std::make_unique<MRBRSSAggregatorManager>(QStringList{}, QStringLiteral("OrvaneTrial"),
                                                            QStringLiteral("2.1.3"), cache.path(), nullptr);
        // The fixture's address is the observer token, and TearDown removes it; otherwise the
        // shared default center would keep a lambda that captures this after the fixture is gone.
        NotificationCenter::defaultCenter().addObserver(
            static_cast<const void *>(this), MRBRSSAggregatorManager::DidChangeUnreadArticlesCountNotification,
            nullptr, [this](const platform::Notification &) { ++unreadChanges; });
        // instantiateInitialViewController hands back a raw pointer, which the unique_ptr now
        // owns.
        controller.reset(MRBRSSArticlesViewController::instantiateInitialViewController(manager.get()));
        controller->resize(1100, 600);
        controller->show();
        // Waits until the window is exposed, so clicks land on laid-out rows and grabs show real
        // pixels.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.get()));
    }

    void TearDown() override
    {
        controller.reset();
        NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
    }

    MRBRSSArticleCell *cell(int row) { return controller->viewForRow(row); }

    void clickRow(int row)
    {
        QTableWidget *table = controller->tableView();
        // The click goes to the centre of the row's first cell, in viewport coordinates, the
        // system that visualRect uses.
        const QRect rect = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
        // Pending events run here, so the selection's effects are visible before the test checks
        // them.
        test::drainEvents();
    }

    // Members are destroyed in reverse order, so the controller goes before the manager it points
    // to, and both go before the cache directory.
    QTemporaryDir cache;
    std::unique_ptr<MRBRSSAggregatorManager> manager;
    std::unique_ptr<MRBRSSArticlesViewController> controller;
    int unreadChanges = 0;
};

TEST_F(MRBRSSArticlesViewControllerTest, listsTheArticlesNewestFirst)
{
    ASSERT_EQ(controller->numberOfRowsInTableView(), 4);
    QStringList titles;
    for (int row = 0; row < 4; ++row) {
        titles.append(cell(row)->text());
        EXPECT_EQ(cell(row)->state(), MRBRSSArticleCell::Unread);
        EXPECT_FALSE(cell(row)->imageView()->pixmap().isNull());
    }
    // Sorted by date, newest first; the undated article comes last even though its date field
    // shows today.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Orvane 2.1: chapters, custom tags and export to M4A"),
                                   QStringLiteral("Pronunciations per language"), QStringLiteral("Orvane 1.0 reads aloud"),
                                   QStringLiteral("A note without an ID")}));
    EXPECT_EQ(cell(2)->dateTextField()->text(), QLocale().toString(QDate(1999, 12, 31), QLocale::ShortFormat));
    // An article without a date shows today.
    EXPECT_EQ(cell(3)->dateTextField()->text(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    // All four articles count as unread, the one without an ID included.
    EXPECT_EQ(manager->unreadArticlesCount(), 4u);
}

TEST_F(MRBRSSArticlesViewControllerTest, marksAnArticleReadWhenItIsSelected)
{
    if (const char *path = std::getenv("ORVANE_NEWS_SCREENSHOT"))
        controller->grab().save(QString::fromLocal8Bit(path) + QStringLiteral("-before.png"));
    // Row 0 is the newest article, the one with ID "new".
    clickRow(0);
    EXPECT_EQ(cell(0)->state(), MRBRSSArticleCell::Read);
    EXPECT_TRUE(cell(0)->imageView()->pixmap().isNull());
    EXPECT_EQ(manager->settings()->readArticleIDs(), QSet<QString>{QStringLiteral("new")});
    EXPECT_EQ(unreadChanges, 1);
    EXPECT_EQ(manager->unreadArticlesCount(), 3u);
    // The change is written to the settings file straight away, and the stored list holds the one
    // ID.
    const auto stored = platform::PropertyList::readFile(manager->settingsDefaultFilePath());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(MRBRSSAggregatorSettings::ReadArticleIDsKey).toVariant(), QVariantList{QStringLiteral("new")});
    // In plain text the bold tags disappear, so "Jump by chapter" matches across the <b> markup.
    const QString page = controller->webView()->toPlainText();
    EXPECT_TRUE(page.contains(u"Jump by chapter")) << page.toStdString();
    if (const char *path = std::getenv("ORVANE_NEWS_SCREENSHOT"))
        controller->grab().save(QString::fromLocal8Bit(path) + QStringLiteral("-selected.png"));

    // Selecting it again changes nothing; another article adds its ID.
    clickRow(1);
    // Row 1 added its ID and one notification; selecting row 0 again finds "new" already in the
    // set, so the total stays 2 and two of the four are unread.
    clickRow(0);
    EXPECT_EQ(unreadChanges, 2);
    EXPECT_EQ(manager->unreadArticlesCount(), 2u);

    // An article without an ID is shown but stays unread.
    clickRow(3);
    EXPECT_EQ(unreadChanges, 2);
    EXPECT_EQ(cell(3)->state(), MRBRSSArticleCell::Unread);
    EXPECT_TRUE(controller->webView()->toPlainText().contains(u"Note"));

    // Clearing the selection leaves the page empty.
    controller->tableView()->clearSelection();
    test::drainEvents();
    EXPECT_TRUE(controller->webView()->toPlainText().isEmpty());
}

TEST_F(MRBRSSArticlesViewControllerTest, reloadsWhenTheManagerUpdates)
{
    clickRow(0);
    auto feed = std::make_shared<MRBRSSFeed>();
    feed->articles() = {article(QStringLiteral("only"), QStringLiteral("Only one"), day(2024, 6, 1), QStringLiteral("x"))};
    // The new feed keeps only "only", so "new" is no longer in any article.
    manager->setRssFeed(feed);
    // The update notification is posted with this manager as its object, which is what the
    // controller reloads on.
    NotificationCenter::defaultCenter().post(MRBRSSAggregatorManager::DidUpdateRSSFeedNotification, manager.get());
    ASSERT_EQ(controller->numberOfRowsInTableView(), 1);
    EXPECT_EQ(cell(0)->text(), u"Only one");
    // The selection does not survive the reload, so the page is empty.
    EXPECT_TRUE(controller->webView()->toPlainText().isEmpty());
    // The mark of the article that went was pruned with the new feed.
    EXPECT_EQ(manager->settings()->readArticleIDs(), QSet<QString>{});

    // Another manager's update does not concern this view.
    MRBRSSAggregatorManager other(QStringList{}, QStringLiteral("X"), QStringLiteral("1"), cache.filePath(QStringLiteral("o")),
                                  nullptr);
    // The feed is cleared, so a reload triggered by the wrong sender would drop the row count to
    // 0; the count stays 1.
    manager->setRssFeed(nullptr);
    NotificationCenter::defaultCenter().post(MRBRSSAggregatorManager::DidUpdateRSSFeedNotification, &other);
    EXPECT_EQ(controller->numberOfRowsInTableView(), 1);
}

TEST_F(MRBRSSArticlesViewControllerTest, opensLinksOutsideAndLoadsNothing)
{
    QList<QUrl> opened;
    // The opener is replaced by a recorder, so no link actually leaves the test.
    controller->webView()->setExternalOpener([&](const QUrl &url) { opened.append(url); });
    // Only the https, http and mailto links reach the opener; the file, javascript, relative and
    // smb addresses are dropped.
    for (const char *address : {"https://example.org/a", "http://example.org/b", "mailto:news@example.org",
                                "file:///etc/passwd", "javascript:alert(1)", "relative/page.html", "smb://host/share"})
        emit controller->webView()->anchorClicked(QUrl(QString::fromLatin1(address)));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/a")), QUrl(QStringLiteral("http://example.org/b")),
                                   QUrl(QStringLiteral("mailto:news@example.org"))}));
    // A remote image is not fetched: it stands as one transparent pixel.
    const QImage image = controller->webView()
                             ->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://tracker.example/pixel.png")))
                             .value<QImage>();
    EXPECT_EQ(image.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // A style sheet request for a local file gives back an invalid variant, so nothing is loaded.
    EXPECT_FALSE(controller->webView()
                     ->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("file:///etc/passwd")))
                     .isValid());
}

TEST_F(MRBRSSArticlesViewControllerTest, keepsTheTableAndThePageWideEnough)
{
    QSplitter *split = controller->splitView();
    // The handle width is part of the expected table width at the end.
    const int handle = split->handleWidth();
    // The table keeps its width when the view grows.
    const int table = split->sizes().at(0);
    controller->resize(1300, 600);
    test::drainEvents();
    EXPECT_EQ(split->sizes().at(0), table);
    // Dragging cannot make either pane too narrow.
    split->setSizes({100, 1300});
    EXPECT_GE(split->sizes().at(0), MRBRSSArticlesViewController::minimumTableWidth);
    split->setSizes({1250, 50});
    EXPECT_GE(split->sizes().at(1), MRBRSSArticlesViewController::minimumWebViewWidth);
    // A narrow window narrows the table and keeps the page at its minimum.
    split->setSizes({500, 800});
    controller->resize(700, 600);
    test::drainEvents();
    EXPECT_EQ(split->sizes().at(1), MRBRSSArticlesViewController::minimumWebViewWidth);
    EXPECT_EQ(split->sizes().at(0), 700 - handle - MRBRSSArticlesViewController::minimumWebViewWidth);
}

TEST(MRBRSSArticlesPage, putsTheStyleSheetIntoTheHead)
{
    const QString css = QStringLiteral("p{}");
    const QString style = QStringLiteral("<style type=\"text/css\">\np{}\n</style>");
    const QString link = QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"https://x/s.css\" />");
    // Each case is the HTML, the style sheet text, the style sheet address and the expected page.
    const std::vector<std::tuple<QString, QString, QString, QString>> cases{
        {QStringLiteral("<HTML><Head lang=\"en\"><title>t</title></head><p>x</p></html>"), css, QString(),
         QStringLiteral("<HTML><Head lang=\"en\">") + style + QStringLiteral("<title>t</title></head><p>x</p></html>")},
        {QStringLiteral("<html dir=\"ltr\"><body>x</body></html>"), css, QString(),
         QStringLiteral("<html dir=\"ltr\"><head>") + style + QStringLiteral("</head><body>x</body></html>")},
        {QStringLiteral("<p>fragment</p>"), css, QString(),
         QStringLiteral("<head>") + style + QStringLiteral("</head><p>fragment</p>")},
        {QStringLiteral("<p>fragment</p>"), QString(), QStringLiteral("https://x/s.css"),
         QStringLiteral("<head>") + link + QStringLiteral("</head><p>fragment</p>")},
        {QStringLiteral("<p>fragment</p>"), QString(), QString(), QStringLiteral("<p>fragment</p>")},
    };
    for (const auto &[html, sheet, address, expected] : cases) {
        SCOPED_TRACE(html.toStdString());
        EXPECT_EQ(MRBRSSArticlesViewController::prepareHTMLUsing(html, sheet, address), expected);
    }
    // A null page stays null even when a style sheet is given.
    EXPECT_TRUE(MRBRSSArticlesViewController::prepareHTMLUsing(QString(), css, QString()).isNull());
}

TEST(MRBRSSArticlesView, isEmptyWithoutAFeed)
{
    QTemporaryDir cache;
    // The cache directory is empty, so the manager has no cached feed to show.
    MRBRSSAggregatorManager manager(QStringList{}, QStringLiteral("OrvaneTrial"), QStringLiteral("2.1.3"), cache.path(),
                                    nullptr);
    std::unique_ptr<MRBRSSArticlesViewController> controller(
        MRBRSSArticlesViewController::instantiateInitialViewController(&manager));
    EXPECT_EQ(controller->numberOfRowsInTableView(), 0);
    EXPECT_EQ(controller->tableView()->rowCount(), 0);
    EXPECT_TRUE(controller->webView()->toPlainText().isEmpty());
}

} // namespace
} // namespace orvane
