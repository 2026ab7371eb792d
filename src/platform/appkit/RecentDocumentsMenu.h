#pragma once
// The "Open Recent" submenu: the document controller's recent documents, newest
// first, each opening its document, then "Clear Menu". The menu is filled each
// time it is about to show.
#include <QObject>

class QMenu;

namespace orvane::platform {

class DocumentCoordinator;

class RecentDocumentsMenu : public QObject {
    Q_OBJECT
public:
    /// Fills `menu` (not owned) from `coordinator`'s controller.
    RecentDocumentsMenu(QMenu *menu, DocumentCoordinator &coordinator, QObject *parent = nullptr);

    /// Rebuilds the items now.
    void rebuild();

private:
    QMenu *m_menu;
    DocumentCoordinator &m_coordinator;
};

} // namespace orvane::platform
