#pragma once
// Turns a MenuModel into the actions of a QMenu: titles, enabled flags, check
// states, separators, submenus, the represented object as the action's data and,
// when an image provider is given, the image of each item's locale.
#include <QIcon>
#include <QVariant>

#include <functional>

#include "speech/MenuModel.h"

class QAction;
class QMenu;

namespace orvane {

class MenuModelAdapter {
public:
    /// The image of an item that names a locale (a flag); a null icon for none.
    using ImageProvider = std::function<QIcon(const QString &localeIdentifier)>;

    /// Empties `menu` and adds one action per item of `model`; submenus become
    /// menus owned by `menu`.
    static void fill(QMenu *menu, const MenuModel &model, const ImageProvider &images = {});
    /// The represented object of an action made by fill (invalid for none).
    static QVariant representedObject(const QAction *action);
};

} // namespace orvane
