#pragma once
// The News view: the articles of the news manager's current feed on the left,
// newest first, the selected article on the right. Selecting an article marks
// it read (the manager saves the mark and announces the new unread count).
// The table pane keeps its width when the view is resized; it is never
// narrower than 240 points and the article pane never narrower than 400.
#include "mrb/MRBRSSAggregatorManager.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QSplitter;
class QTableWidget;

namespace orvane {

class MRBRSSArticleBrowser;
class MRBRSSArticleCell;
class MRBRSSEntry;

class MRBRSSArticlesViewController : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumTableWidth = 240;
    static constexpr int minimumWebViewWidth = 400;

    explicit MRBRSSArticlesViewController(QWidget *parent = nullptr);
    ~MRBRSSArticlesViewController() override;

    /// A new view showing manager's feed (what the manager's view factory gives).
    static MRBRSSArticlesViewController *instantiateInitialViewController(MRBRSSAggregatorManager *manager,
                                                                          QWidget *parent = nullptr);

    MRBRSSAggregatorManager *aggregatorMananager() const { return m_aggregatorMananager; }
    /// Follows the new manager's update notification (and no longer the old one's).
    void setAggregatorMananager(MRBRSSAggregatorManager *manager);

    /// The rows in display order: newest first, articles without a date last.
    const QList<std::shared_ptr<MRBRSSEntry>> &sortedArticles();
    int numberOfRowsInTableView();
    /// The cell showing row's article.
    MRBRSSArticleCell *viewForRow(int row);

    /// The page for an article: html with the style sheet (its text, else a link
    /// to its address) put into its head. Null html gives null.
    static QString prepareHTMLUsing(const QString &html, const QString &styleSheet, const QString &styleSheetURL);

    QSplitter *splitView() const { return m_splitView; }
    QTableWidget *tableView() const { return m_tableView; }
    MRBRSSArticleBrowser *webView() const { return m_webView; }
    QWidget *tableViewSplitSubview() const { return m_tableViewSplitSubview; }
    QWidget *webViewSplitSubview() const { return m_webViewSplitSubview; }

private:
    void aggregatorDidUpdateRSSFeed();
    void reloadData();
    void tableViewSelectionDidChange();
    void reloadRow(int row);

    QPointer<MRBRSSAggregatorManager> m_aggregatorMananager;
    std::optional<QList<std::shared_ptr<MRBRSSEntry>>> m_sortedArticles;
    QSplitter *m_splitView = nullptr;
    QTableWidget *m_tableView = nullptr;
    MRBRSSArticleBrowser *m_webView = nullptr;
    QWidget *m_tableViewSplitSubview = nullptr;
    QWidget *m_webViewSplitSubview = nullptr;
};

} // namespace orvane
