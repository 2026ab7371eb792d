/*
 * Builds QMenu actions from a MenuModel recursively; each action's data carries the item's
 * represented object, which representedObject reads back later from the action.
 */
#include "MenuModelAdapter.h"

#include <QAction>
#include <QMenu>

namespace orvane {

void MenuModelAdapter::fill(QMenu *menu, const MenuModel &model, const ImageProvider &images)
{
    if (!menu)
        return;
    // Clearing first lets the same menu be refilled any number of times without doubling its
    // items.
    menu->clear();
    for (const MenuModel::Item &item : model.items) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction *action = nullptr;
        if (item.submenu) {
            QMenu *submenu = menu->addMenu(item.title);
            fill(submenu, *item.submenu, images);
            action = submenu->menuAction();
        } else {
            action = menu->addAction(item.title);
        }
        action->setEnabled(item.enabled);
        action->setData(item.representedObject);
        // State 0 leaves the action uncheckable; 1 checks it, and any other non-zero value makes
        // it checkable but unchecked.
        if (item.state != 0) {
            action->setCheckable(true);
            action->setChecked(item.state == 1);
        }
        if (images && !item.imageLocale.isEmpty())
            action->setIcon(images(item.imageLocale));
    }
}

QVariant MenuModelAdapter::representedObject(const QAction *action)
{
    return action ? action->data() : QVariant();
}

} // namespace orvane
