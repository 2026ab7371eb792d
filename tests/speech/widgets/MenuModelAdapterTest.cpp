// Menu models turned into QMenu actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPixmap>

#include "speech/widgets/MenuModelAdapter.h"
#include "tags/OVVoiceIdentifier.h"

using namespace orvane;

// The model holds all four kinds of item: a heading, a checked voice item with an image locale, a
// separator and a submenu. The menu starts with a stale action, so the count of four shows that
// fill removes what was there before adding.
TEST(MenuModelAdapterTest, itemsHeadingsSeparatorsAndSubmenus)
{
    const OVVoiceIdentifierPtr voice = OVVoiceIdentifier::create(QStringLiteral("espeak-ng:gmw/en-US"), QStringLiteral("espk"), 5, QStringLiteral("Amy"));
    MenuModel model;
    model.items.push_back(MenuModel::Item::heading(QStringLiteral("English (United States)")));
    MenuModel::Item amy;
    amy.title = QStringLiteral("Amy");
    amy.imageLocale = QStringLiteral("en_US");
    amy.representedObject = QVariant::fromValue(voice);
    amy.state = 1;
    model.items.push_back(amy);
    model.items.push_back(MenuModel::Item::separator());
    MenuModel::Item more;
    more.title = QStringLiteral("More");
    more.submenu = std::make_shared<MenuModel>();
    more.submenu->items.push_back(MenuModel::Item::heading(QStringLiteral("Inner")));
    model.items.push_back(more);

    QMenu menu;
    menu.addAction(QStringLiteral("stale"));
    QStringList imageRequests;
    // The image callback records each locale it is asked for. Only the voice item sets
    // imageLocale, so exactly one request for en_US is expected, and the heading and submenu make
    // none.
    MenuModelAdapter::fill(&menu, model, [&](const QString &locale) {
        imageRequests << locale;
        QPixmap pixmap(16, 11);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    });
    const QList<QAction *> actions = menu.actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("English (United States)"));
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Amy"));
    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_FALSE(actions[1]->icon().isNull());
    // The action carries the same shared identifier pointer that the item held. For a null action,
    // representedObject gives an invalid QVariant.
    EXPECT_EQ(MenuModelAdapter::representedObject(actions[1]).value<OVVoiceIdentifierPtr>(), voice);
    EXPECT_TRUE(actions[2]->isSeparator());
    ASSERT_TRUE(actions[3]->menu());
    EXPECT_EQ(actions[3]->menu()->actions().size(), 1);
    EXPECT_EQ(imageRequests, QStringList{QStringLiteral("en_US")});
    EXPECT_FALSE(MenuModelAdapter::representedObject(nullptr).isValid());
}
