/*
 * Drives the News view: a one-column table of article cells beside an article browser, in a
 * splitter. Attaching an aggregator manager subscribes to its feed-update notification. Each
 * update or attach calls reloadData, which drops the cached sorted list, builds one cell per
 * article and empties the browser. Selecting a row highlights its cell, records the article as
 * read in the manager's settings, shows its summary styled by the feed, and refreshes that row's
 * mark. Row numbers index the lazily built sorted list, so that list must be reset whenever the
 * feed changes.
 */
#include "MRBRSSArticlesViewController.h"

#include "MRBRSSArticleBrowser.h"
#include "MRBRSSArticleCell.h"

#include "mrb/MRBRSSAggregatorSettings.h"
#include "mrb/MRBRSSEntry.h"
#include "mrb/MRBRSSFeed.h"

#include "platform/foundation/NotificationCenter.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

using platform::NotificationCenter;

namespace {

constexpr int rowHeight = 58;
constexpr int initialTableWidth = 320;

// The pane's minimum width, together with setChildrenCollapsible(false), keeps the splitter from
// shrinking that side below it.
QWidget *paneHolding(QWidget *content, int minimumWidth)
{
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    pane->setMinimumWidth(minimumWidth);
    return pane;
}

} // namespace

MRBRSSArticlesViewController::MRBRSSArticlesViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MRBRSSArticlesViewController"));
    m_tableView = new QTableWidget(0, 1);
    m_tableView->horizontalHeader()->hide();
    m_tableView->verticalHeader()->hide();
    m_tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets the same fixed height of 58, whatever its title length.
    m_tableView->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setShowGrid(true);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_webView = new MRBRSSArticleBrowser;
    m_tableViewSplitSubview = paneHolding(m_tableView, minimumTableWidth);
    m_webViewSplitSubview = paneHolding(m_webView, minimumWebViewWidth);

    m_splitView = new QSplitter(Qt::Horizontal);
    m_splitView->setChildrenCollapsible(false);
    m_splitView->addWidget(m_tableViewSplitSubview);
    m_splitView->addWidget(m_webViewSplitSubview);
    // Resizing goes to the article pane; the table keeps its width.
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    // Starting split: 320 for the table and 800 for the article.
    m_splitView->setSizes({initialTableWidth, 800});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitView);

    // Selection changes drive highlighting, marking as read and showing the article.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MRBRSSArticlesViewController::tableViewSelectionDidChange);
}

MRBRSSArticlesViewController::~MRBRSSArticlesViewController()
{
    // Drops every registration of this object, whichever manager it watched, so no notification
    // reaches a destroyed controller.
    NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
}

MRBRSSArticlesViewController *MRBRSSArticlesViewController::instantiateInitialViewController(
    MRBRSSAggregatorManager *manager, QWidget *parent)
{
    auto *controller = new MRBRSSArticlesViewController(parent);
    controller->setAggregatorMananager(manager);
    return controller;
}

void MRBRSSArticlesViewController::setAggregatorMananager(MRBRSSAggregatorManager *manager)
{
    // Setting the same manager again does nothing, so no second observer is added and no reload is
    // done.
    if (manager == m_aggregatorMananager)
        return;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The old manager's observer goes before the new one is added, so only one manager's updates
    // reach this view.
    if (m_aggregatorMananager)
        center.removeObserver(static_cast<const void *>(this), MRBRSSAggregatorManager::DidUpdateRSSFeedNotification,
                              m_aggregatorMananager.data());
    m_aggregatorMananager = manager;
    if (manager)
        center.addObserver(static_cast<const void *>(this), MRBRSSAggregatorManager::DidUpdateRSSFeedNotification,
                           manager, [this](const platform::Notification &) { aggregatorDidUpdateRSSFeed(); });
    // Reloads even for a null manager, which leaves the table empty.
    reloadData();
}

void MRBRSSArticlesViewController::aggregatorDidUpdateRSSFeed()
{
    reloadData();
}

const QList<std::shared_ptr<MRBRSSEntry>> &MRBRSSArticlesViewController::sortedArticles()
{
    // The cache is empty until first asked for and is reset by reloadData.
    if (!m_sortedArticles) {
        QList<std::shared_ptr<MRBRSSEntry>> articles;
        if (m_aggregatorMananager) {
            if (const std::shared_ptr<MRBRSSFeed> feed = m_aggregatorMananager->rssFeed())
                articles = feed->articles();
        }
        // Dated articles come first, newest first. Undated ones follow in feed order, because the
        // sort is stable. For example, feed order (undated A, t1, later t2, undated B) gives t2,
        // t1, A, B.
        std::stable_sort(articles.begin(), articles.end(), [](const auto &a, const auto &b) {
            if (a->date().isValid() != b->date().isValid())
                return a->date().isValid();
            return a->date() > b->date();
        });
        m_sortedArticles = std::move(articles);
    }
    return *m_sortedArticles;
}

int MRBRSSArticlesViewController::numberOfRowsInTableView()
{
    return int(sortedArticles().size());
}

MRBRSSArticleCell *MRBRSSArticlesViewController::viewForRow(int row)
{
    return qobject_cast<MRBRSSArticleCell *>(m_tableView->cellWidget(row, 0));
}

void MRBRSSArticlesViewController::reloadData()
{
    m_sortedArticles.reset();
    // Selection signals are blocked while rows are torn down, so the selection handler never runs
    // against a half-built table. The browser is cleared at the end instead.
    const QSignalBlocker blocker(m_tableView->selectionModel());
    m_tableView->clearSelection();
    // Dropping to zero rows first deletes every old cell widget before the new ones are made.
    m_tableView->setRowCount(0);
    const int rows = numberOfRowsInTableView();
    m_tableView->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        m_tableView->setCellWidget(row, 0, new MRBRSSArticleCell);
        reloadRow(row);
    }
    m_webView->clear();
}

void MRBRSSArticlesViewController::reloadRow(int row)
{
    MRBRSSArticleCell *cell = viewForRow(row);
    // A missing cell or an out-of-range row is skipped.
    if (!cell || row < 0 || row >= sortedArticles().size())
        return;
    const std::shared_ptr<MRBRSSEntry> &article = sortedArticles().at(row);
    cell->setText(article->title());
    cell->setDate(article->date());
    const auto &read = m_aggregatorMananager->settings()->readArticleIDs();
    // An article without an ID, or with no read set stored, counts as unread.
    const bool isRead = !article->ID().isNull() && read && read->contains(article->ID());
    cell->setState(isRead ? MRBRSSArticleCell::Read : MRBRSSArticleCell::Unread);
}

void MRBRSSArticlesViewController::tableViewSelectionDidChange()
{
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    // Every cell is restyled, because cells ignore mouse events and only the selection tells which
    // one is current.
    for (int row = 0; row < m_tableView->rowCount(); ++row) {
        if (MRBRSSArticleCell *cell = viewForRow(row))
            cell->setHighlighted(!rows.isEmpty() && rows.first().row() == row);
    }
    if (rows.isEmpty() || !m_aggregatorMananager) {
        m_webView->clear();
        return;
    }
    const int row = rows.first().row();
    // A selected row beyond the list leaves the browser as it was.
    if (row >= sortedArticles().size())
        return;
    const std::shared_ptr<MRBRSSEntry> article = sortedArticles().at(row);
    const std::shared_ptr<MRBRSSAggregatorSettings> &settings = m_aggregatorMananager->settings();
    const auto &read = settings->readArticleIDs();
    // An article without an ID is never recorded. Otherwise its ID is added to a copy of the
    // stored set, or to a new set, and written back only when it was missing, so selecting the row
    // again does not rewrite the settings.
    if (!article->ID().isNull() && !(read && read->contains(article->ID()))) {
        QSet<QString> ids = read.value_or(QSet<QString>());
        ids.insert(article->ID());
        settings->setReadArticleIDs(std::move(ids));
    }
    const std::shared_ptr<MRBRSSFeed> feed = m_aggregatorMananager->rssFeed();
    // The page is the summary with the feed's inline style sheet or, failing that, its style-sheet
    // address.
    const QString page = prepareHTMLUsing(article->summary(), feed ? feed->styleSheet() : QString(),
                                          feed ? feed->styleSheetURL() : QString());
    m_webView->setHtml(page.isNull() ? QString() : page);
    // Refreshes the row so its unread mark disappears at once.
    reloadRow(row);
}

QString MRBRSSArticlesViewController::prepareHTMLUsing(const QString &html, const QString &styleSheet,
                                                       const QString &styleSheetURL)
{
    // A null summary gives a null page. With no style at all, the summary is returned unchanged.
    if (html.isNull())
        return {};
    if (styleSheet.isNull() && styleSheetURL.isNull())
        return html;
    // An inline style sheet wins over the address when both are set. A linked address stays
    // unloaded, because the browser's loadResource returns nothing for it.
    const QString style =
        !styleSheet.isNull()
            ? QStringLiteral("<style type=\"text/css\">\n%1\n</style>").arg(styleSheet)
            : QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\" />").arg(styleSheetURL);
    static const QRegularExpression head(QStringLiteral("<head[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression htmlTag(QStringLiteral("<html[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    QString page = html;
    // The style goes right after the first head tag. Failing that, a new head goes right after the
    // html tag. Failing both, the head is put in front, so "<p>x</p>" with style S becomes
    // "<head>S</head><p>x</p>".
    if (const QRegularExpressionMatch match = head.match(page); match.hasMatch())
        return page.insert(match.capturedEnd(), style);
    const QString wrapped = QStringLiteral("<head>%1</head>").arg(style);
    if (const QRegularExpressionMatch match = htmlTag.match(page); match.hasMatch())
        return page.insert(match.capturedEnd(), wrapped);
    return wrapped + page;
}

} // namespace orvane
