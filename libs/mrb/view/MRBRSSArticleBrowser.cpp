#include "MRBRSSArticleBrowser.h"

#include <QDesktopServices>
#include <QImage>

namespace orvane {

MRBRSSArticleBrowser::MRBRSSArticleBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    m_opener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    connect(this, &QTextBrowser::anchorClicked, this, &MRBRSSArticleBrowser::linkActivated);
}

bool MRBRSSArticleBrowser::isOpenableExternally(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QVariant MRBRSSArticleBrowser::loadResource(int type, const QUrl &name)
{
    // An image that is not loaded takes no room rather than showing a broken-image sign.
    if (type == QTextDocument::ImageResource) {
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return nothing;
    }
    return {};
}

void MRBRSSArticleBrowser::linkActivated(const QUrl &url)
{
    // The article stays shown whatever the link was.
    if (isOpenableExternally(url) && m_opener)
        m_opener(url);
}

} // namespace orvane
