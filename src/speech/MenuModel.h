#pragma once
// A menu described without widgets: the voices manager builds its voice menus as
// this model and the user interface turns it into a real menu (see
// speech/widgets/MenuModelAdapter). Items carry no action; the interface reads
// the chosen item's represented object.
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace orvane {

class MenuModel {
public:
    struct Item {
        enum class Kind { Item, Separator };
        Kind kind = Kind::Item;
        QString title;
        /// What the item stands for (a voice item: its OVVoiceIdentifierPtr).
        QVariant representedObject;
        bool enabled = true;
        /// 0 off, 1 on, -1 mixed.
        int state = 0;
        /// The locale whose flag the item shows; empty: no image.
        QString imageLocale;
        /// Items of a submenu; null for a plain item.
        std::shared_ptr<MenuModel> submenu;

        bool isSeparator() const { return kind == Kind::Separator; }
        static Item separator()
        {
            Item item;
            item.kind = Kind::Separator;
            item.enabled = false;
            return item;
        }
        /// A disabled item that heads a group.
        static Item heading(const QString &title)
        {
            Item item;
            item.title = title;
            item.enabled = false;
            return item;
        }
    };

    std::vector<Item> items;

    bool isEmpty() const { return items.empty(); }
};

} // namespace orvane
