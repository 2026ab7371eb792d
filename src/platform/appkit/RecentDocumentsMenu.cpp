/*
 * Keeps a QMenu in step with the document controller's recent URLs. It rebuilds once at
 * construction and again on every aboutToShow. Each item opens its URL through the coordinator,
 * and a last item clears the list.
 */
#include "RecentDocumentsMenu.h"

#include "DocumentCoordinator.h"
#include "MenuCommands.h"

#include "platform/documents/DocumentControllerBase.h"
#include "platform/foundation/Localization.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace orvane::platform {

RecentDocumentsMenu::RecentDocumentsMenu(QMenu *menu, DocumentCoordinator &coordinator, QObject *parent)
    : QObject(parent), m_menu(menu), m_coordinator(coordinator)
{
    connect(menu, &QMenu::aboutToShow, this, &RecentDocumentsMenu::rebuild);
    rebuild();
}

void RecentDocumentsMenu::rebuild()
{
    // Clearing drops the previous items and their connections, so repeated rebuilds never stack
    // duplicate entries or handlers.
    m_menu->clear();
    const QList<QUrl> urls = m_coordinator.documentController().recentDocumentUrls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        QAction *item = m_menu->addAction(QFileInfo(path).fileName());
        item->setToolTip(path);
        item->setData(url);
        // The URL is captured by value, so each item opens the URL it was built for.
        connect(item, &QAction::triggered, this, [this, url] { m_coordinator.openUrls({url}); });
    }
    // The separator appears only when there are items; the clear item is always added but disabled
    // on an empty list.
    if (!urls.isEmpty())
        m_menu->addSeparator();
    QAction *clear = m_menu->addAction(localized(QStringLiteral("ClearRecentDocumentsMenuItemTitle")));
    clear->setObjectName(QStringLiteral("clearRecentDocuments:"));
    clear->setEnabled(!urls.isEmpty());
    connect(clear, &QAction::triggered, this, [this] { m_coordinator.clearRecentDocuments(); });
}

} // namespace orvane::platform
