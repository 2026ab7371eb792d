#pragma once
// The article page of the News view. It shows the article's HTML and nothing
// else: no script runs (QTextBrowser has none), no resource is loaded from
// anywhere (images, style sheets and frames named by the page stay empty), and
// activating a link never navigates inside the view: http, https and mailto
// addresses go to the user's default programs, all others are ignored.
#include <QTextBrowser>

#include <functional>

namespace orvane {

class MRBRSSArticleBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit MRBRSSArticleBrowser(QWidget *parent = nullptr);

    /// True for the addresses handed to the desktop: http, https and mailto.
    static bool isOpenableExternally(const QUrl &url);
    /// Replaces the desktop call (tests record the addresses instead).
    void setExternalOpener(std::function<void(const QUrl &)> opener) { m_opener = std::move(opener); }

    QVariant loadResource(int type, const QUrl &name) override;

private:
    void linkActivated(const QUrl &url);

    std::function<void(const QUrl &)> m_opener;
};

} // namespace orvane
