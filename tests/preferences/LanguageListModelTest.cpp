// The rows of the languages table: the two groups, which rows may be dragged,
// where drops land (reordering, including, excluding) and which are refused, the
// drag payload, and the tab storing the active codes after each change.
#include <gtest/gtest.h>

#include <QLocale>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "PreferencesTestSupport.h"
#include "app/SettingsController.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "preferences/LanguageEntity.h"
#include "preferences/LanguageListModel.h"
#include "preferences/LanguageSpeechSettingsBox.h"
#include "preferences/LanguagesTab.h"
#include "preferences/LanguagesTableView.h"
#include "speech/VoicesManager.h"

#include <QCheckBox>
#include <QComboBox>

using namespace orvane;
using namespace orvane::test;

namespace {

// Each test gets a fresh PreferencesEnvironment under an en_US default locale, so language names
// and the order they sort in are English.
class LanguageListModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous default is saved before it is replaced and restored in TearDown.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        env = std::make_unique<PreferencesEnvironment>();
    }
    void TearDown() override
    {
        // The environment is destroyed first, while the en_US default is still in place.
        env.reset();
        QLocale::setDefault(m_locale);
    }

    TTSLanguagePtr language(const char *code) const
    {
        return env->voices->languageForLanguageCode(QString::fromLatin1(code));
    }
    /// The model with these active codes (in order); every other language inactive.
    void fill(LanguageListModel &model, const QStringList &activeCodes) const
    {
        std::vector<TTSLanguagePtr> active;
        std::vector<TTSLanguagePtr> inactive;
        // Active languages keep the order of activeCodes, which stands for the user's order.
        for (const QString &code : activeCodes)
            active.push_back(env->voices->languageForLanguageCode(code));
        for (const TTSLanguagePtr &candidate : env->voices->availableLanguages()) {
            const bool isActive = activeCodes.contains(candidate->languageCode());
            candidate->setActive(isActive);
            if (!isActive)
                inactive.push_back(candidate);
        }
        model.setGroups(active, inactive);
    }
    static QStringList codes(const std::vector<TTSLanguagePtr> &languages)
    {
        QStringList out;
        for (const TTSLanguagePtr &language : languages)
            out << language->languageCode();
        return out;
    }

    std::unique_ptr<PreferencesEnvironment> env;
    QLocale m_locale;
};

// With fr and en active the rows are 0 heading, 1 fr, 2 en, 3 heading, and 4 to 7 the other four
// languages.
TEST_F(LanguageListModelTest, RowsAreTwoHeadedGroupsTheInactiveOneSortedByName)
{
    LanguageListModel model;
    fill(model, {QStringLiteral("fr"), QStringLiteral("en")});
    // 2 active, 4 inactive, 2 group rows.
    ASSERT_EQ(model.rowCount(), 8);
    EXPECT_TRUE(model.isGroupRow(0));
    EXPECT_TRUE(model.isGroupRow(3));
    EXPECT_EQ(model.languageAtRow(0), nullptr);
    EXPECT_EQ(model.languageAtRow(3), nullptr);
    EXPECT_EQ(model.languageAtRow(1), language("fr")); // the user's order
    EXPECT_EQ(model.languageAtRow(2), language("en"));
    EXPECT_EQ(codes(model.inactiveLanguages()),
              (QStringList{QStringLiteral("nl"), QStringLiteral("de"), QStringLiteral("it"), QStringLiteral("es")}))
        << "Dutch, German, Italian, Spanish";
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("ACTIVE LANGUAGES"));
    EXPECT_EQ(model.data(model.index(4), Qt::DisplayRole).toString(), QStringLiteral("Dutch"));
    // Headings can be neither selected nor dragged, while language rows can be selected.
    EXPECT_FALSE(model.flags(model.index(0)) & Qt::ItemIsSelectable);
    EXPECT_FALSE(model.flags(model.index(3)) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model.flags(model.index(4)) & Qt::ItemIsSelectable);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsDropEnabled) << "drops go between rows only";
}

// With en alone the rows are 0 heading, 1 en, 2 heading, 3 Dutch; only the Dutch row may be
// dragged.
TEST_F(LanguageListModelTest, TheOnlyActiveLanguageCannotBeDraggedButInactiveOnesCan)
{
    LanguageListModel model;
    fill(model, {QStringLiteral("en")});
    EXPECT_FALSE(model.canDragRow(0));
    EXPECT_FALSE(model.canDragRow(1));
    EXPECT_FALSE(model.canDragRow(2));
    EXPECT_TRUE(model.canDragRow(3));
    // A row that cannot be dragged gives neither an entity nor drag data.
    EXPECT_EQ(model.entityForRow(1), nullptr);
    EXPECT_EQ(model.mimeData({model.index(1)}), nullptr);
    // Even a hand-made entity cannot empty the active group.
    EXPECT_FALSE(model.validateDrop(LanguageEntity(QStringLiteral("en"), true, 1), 5));

    fill(model, {QStringLiteral("en"), QStringLiteral("de")});
    // With a second active language, English may leave the active group.
    EXPECT_TRUE(model.canDragRow(1));
}

// One drop: the dragged row, the gap it is dropped at (gap n lies above row n), whether it lands
// on a row instead, the active codes afterwards and the moved language's new row.
struct DropCase {
    const char *name;
    int from;
    int to;
    bool onRow;
    QStringList activeAfter; // empty: refused
    int newRow;
};

TEST_F(LanguageListModelTest, DropsReorderIncludeExcludeOrAreRefused)
{
    // Start: active en, de, fr (rows 1-3); header row 4; inactive Dutch 5, Italian 6, Spanish 7.
    const QString en = QStringLiteral("en"), de = QStringLiteral("de"), fr = QStringLiteral("fr"),
                  it = QStringLiteral("it"), es = QStringLiteral("es");
    // Gaps 2 and 3 lie just above and just below German's row, where a drop changes nothing. Trace
    // for German dropped at gap 8: active en and fr at rows 1 and 2, heading at 3, Dutch at 4,
    // then German at 5.
    const DropCase cases[] = {
        {"nominal: reorder German above English", 2, 1, false, {de, en, fr}, 1},
        {"nominal: reorder English to the end of the active group", 1, 4, false, {de, fr, en}, 3},
        {"nominal: an inactive language dropped above the inactive heading is appended", 6, 4, false,
         {en, de, fr, it}, 4},
        {"nominal: an inactive language dropped at the top becomes the default", 7, 1, false, {es, en, de, fr}, 1},
        {"nominal: an active language dropped at the bottom lands at its sorted place", 2, 8, false, {en, fr}, 5},
        {"nominal: an active language dropped among inactive rows lands at its sorted place", 1, 6, false,
         {de, fr}, 5},
        {"robustness: own row", 2, 2, false, {}, 0},
        {"robustness: the row just below", 2, 3, false, {}, 0},
        {"robustness: above the first heading", 2, 0, false, {}, 0},
        {"robustness: on a row", 2, 1, true, {}, 0},
        {"robustness: an inactive language within the inactive group", 5, 7, false, {}, 0},
        {"robustness: past the end", 2, 9, false, {}, 0},
    };
    for (const DropCase &c : cases) {
        SCOPED_TRACE(c.name);
        LanguageListModel model;
        fill(model, {en, de, fr});
        // Created before the drop, so it records the single emission carrying the new row.
        QSignalSpy changed(&model, &LanguageListModel::activeLanguagesChanged);
        const TTSLanguagePtr moved = model.languageAtRow(c.from);
        const std::shared_ptr<LanguageEntity> entity = model.entityForRow(c.from);
        // Every from row is a draggable language row, because three languages are active.
        ASSERT_NE(entity, nullptr);
        const bool valid = model.validateDrop(*entity, c.to, c.onRow);
        EXPECT_EQ(valid, !c.activeAfter.isEmpty());
        // acceptDrop takes no onRow flag, so drops onto a row are checked through validateDrop
        // only.
        if (c.onRow)
            continue;
        const std::optional<int> row = model.acceptDrop(*entity, c.to);
        if (c.activeAfter.isEmpty()) {
            EXPECT_FALSE(row.has_value());
            // A refused drop emits nothing and leaves en, de, fr as they were.
            EXPECT_EQ(changed.count(), 0);
            EXPECT_EQ(model.activeLanguageCodes(), (QStringList{en, de, fr}));
            continue;
        }
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(*row, c.newRow);
        EXPECT_EQ(model.languageAtRow(*row), moved);
        EXPECT_EQ(model.activeLanguageCodes(), c.activeAfter);
        // The language's own active flag follows the group it landed in.
        EXPECT_EQ(moved->isActive(), c.activeAfter.contains(moved->languageCode()));
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.first().first().toInt(), c.newRow);
        // The inactive group stays sorted.
        std::vector<TTSLanguagePtr> sorted = model.inactiveLanguages();
        // Sorting a copy with the model's own rule must change nothing.
        LanguageListModel::sortInactive(sorted);
        EXPECT_EQ(sorted, model.inactiveLanguages());
    }
}

TEST_F(LanguageListModelTest, DragPayloadIsAKeyedArchiveOfTheEntityOnThePrivateTypeOnly)
{
    LanguageListModel model;
    fill(model, {QStringLiteral("en"), QStringLiteral("de")});
    // Row 2 is German, the second of two active languages.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(2)}));
    ASSERT_NE(data, nullptr);
    // Only the private type is offered, with no plain-text form.
    EXPECT_EQ(data->formats(), QStringList{LanguageEntity::PasteboardType});
    const QByteArray archive = data->data(LanguageEntity::PasteboardType);
    const auto plist = platform::PropertyList::fromBytes(archive);
    ASSERT_TRUE(plist.has_value());
    EXPECT_EQ(plist->value(QStringLiteral("$archiver")).toString(), QStringLiteral("NSKeyedArchiver"));
    EXPECT_TRUE(archive.contains("LanguageEntity"));
    EXPECT_TRUE(archive.contains("CurrentRowIndexEntityCoderKey"));

    const auto entity = LanguageEntity::fromMimeData(data.get());
    ASSERT_NE(entity, nullptr);
    // The description carries the code, the active flag and the row the drag started from.
    EXPECT_EQ(entity->description(), QStringLiteral("LanguageCode = de; isActive = 1; currentRowIndex = 2."));
    EXPECT_TRUE(entity->pasteboardPropertyListForType(QStringLiteral("public.utf8-plain-text")).isEmpty());
    // A wrong type, or bytes that are not an archive, give no entity.
    EXPECT_EQ(LanguageEntity::fromPasteboardPropertyList(archive, QStringLiteral("other")), nullptr);
    EXPECT_EQ(LanguageEntity::fromPasteboardPropertyList(QByteArray("garbage"), LanguageEntity::PasteboardType),
              nullptr);

    // The same payload dropped through the model's drop interface.
    EXPECT_FALSE(model.canDropMimeData(data.get(), Qt::CopyAction, 1, 0, QModelIndex()));
    // Row -1 with a valid parent is a drop onto a row, which is refused.
    EXPECT_FALSE(model.canDropMimeData(data.get(), Qt::MoveAction, -1, -1, model.index(1)));
    // Row 1 of the root is the gap above English, so German becomes the default language.
    ASSERT_TRUE(model.dropMimeData(data.get(), Qt::MoveAction, 1, 0, QModelIndex()));
    EXPECT_EQ(model.activeLanguageCodes(), (QStringList{QStringLiteral("de"), QStringLiteral("en")}));
    QMimeData text;
    text.setText(QStringLiteral("de"));
    // Plain text lacks the private type and is refused.
    EXPECT_FALSE(model.canDropMimeData(&text, Qt::MoveAction, 1, 0, QModelIndex()));
}

TEST_F(LanguageListModelTest, IncludeAppendsAndExcludeSortsIn)
{
    LanguageListModel model;
    fill(model, {QStringLiteral("en"), QStringLiteral("fr")});
    // Rows: 1 en, 2 fr, 3 heading, 4 Dutch, 5 German, 6 Italian, 7 Spanish.
    EXPECT_EQ(model.toggleInclusion(5), 3) << "German is appended to the active group";
    EXPECT_EQ(model.activeLanguageCodes(),
              (QStringList{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de")}));
    EXPECT_TRUE(language("de")->isActive());
    // After German's inclusion, excluding English leaves fr and de at rows 1 and 2 and the heading
    // at 3, with Dutch at 4 and English at 5.
    EXPECT_EQ(model.toggleInclusion(1), 5) << "English takes its sorted place after Dutch";
    EXPECT_EQ(model.languageAtRow(5), language("en"));
    EXPECT_FALSE(language("en")->isActive());
    // Heading rows toggle nothing and return no row.
    EXPECT_FALSE(model.toggleInclusion(0).has_value());
    EXPECT_FALSE(model.toggleInclusion(3).has_value());
}

TEST_F(LanguageListModelTest, MakeOnlyActiveLeavesExactlyThatLanguage)
{
    LanguageListModel model;
    fill(model, {QStringLiteral("en"), QStringLiteral("fr")});
    // Italian was inactive; afterwards it is the only active language, and the other five are
    // inactive.
    ASSERT_TRUE(model.makeOnlyActive(language("it")));
    EXPECT_EQ(model.activeLanguageCodes(), QStringList{QStringLiteral("it")});
    EXPECT_FALSE(language("en")->isActive());
    EXPECT_TRUE(language("it")->isActive());
    EXPECT_EQ(model.inactiveLanguages().size(), 5u);
}

// The tab over the model: what it stores and what the table lets the user select.

TEST_F(LanguageListModelTest, TabStoresTheActiveCodesAfterEachChange)
{
    // Stored before the tab is made, so the tab starts with en and de active.
    env->settings().setActiveLanguageCodes({QStringLiteral("en"), QStringLiteral("de")});
    LanguagesTab tab(env->services);
    tab.resize(675, 355);
    tab.show();
    // Loads the rows and the selection from the settings.
    tab.updateLanguageTabView();
    LanguagesTableView *table = tab.languagesTableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->selectedRow(), 1) << "the default language is shown first";

    // Include Spanish with the box.
    table->selectRow(tab.model()->rowOfLanguage(language("es")));
    QCheckBox *include = tab.settingsBox()->includeLanguageCheckBoxButton();
    ASSERT_TRUE(include->isEnabled());
    // One click both moves Spanish to the end of the active group and stores the new codes at
    // once.
    include->click();
    EXPECT_EQ(env->settings().activeLanguageCodes(),
              (QStringList{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es")}));
    EXPECT_EQ(tab.currentLanguage(), language("es")) << "the moved row stays selected";
    EXPECT_TRUE(include->isChecked());

    // Drop English at the end of the active group.
    const auto entity = tab.model()->entityForRow(1);
    ASSERT_TRUE(tab.model()->acceptDrop(*entity, 4).has_value());
    EXPECT_EQ(env->settings().activeLanguageCodes(),
              (QStringList{QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("en")}));
}

// No codes are stored here, so the environment starts with a single active language at row 1 and
// the inactive heading at row 2.
TEST_F(LanguageListModelTest, GroupRowsAndAPlayingSampleKeepTheSelection)
{
    LanguagesTab tab(env->services);
    tab.resize(675, 355);
    tab.show();
    // The window must be exposed before visualRect gives positions that the clicks can hit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    tab.updateLanguageTabView();
    LanguagesTableView *table = tab.languagesTableView();
    ASSERT_EQ(table->selectedRow(), 1);
    QCheckBox *include = tab.settingsBox()->includeLanguageCheckBoxButton();
    EXPECT_FALSE(include->isEnabled()) << "the only active language cannot be excluded";

    // Clicks the centre of the row's rectangle in viewport coordinates.
    auto click = [&](int row) {
        const QRect rect = table->visualRect(tab.model()->index(row));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    };
    click(2); // the inactive group's heading
    // A heading cannot be selected, so the selection stays on row 1.
    EXPECT_EQ(table->selectedRow(), 1);
    click(3);
    EXPECT_EQ(table->selectedRow(), 3);

    // While the sample plays, clicks on other rows are ignored; stopping it lets the next click
    // select.
    tab.settingsBox()->playVoiceSample();
    ASSERT_TRUE(tab.settingsBox()->isSamplePlaying());
    click(1);
    EXPECT_EQ(table->selectedRow(), 3) << "the list keeps its selection while a sample plays";
    tab.settingsBox()->stopSample();
    click(1);
    EXPECT_EQ(table->selectedRow(), 1);
}

TEST_F(LanguageListModelTest, PopUpLayoutMakesTheChosenLanguageTheOnlyActiveOne)
{
    env->settings().setActiveLanguageCodes({QStringLiteral("en"), QStringLiteral("de")});
    // The pop-up layout shows one chosen language instead of the two groups.
    LanguagesTab tab(env->services, LanguagesTab::Layout::PopUp);
    tab.updateLanguageTabView();
    QComboBox *popUp = tab.languagePopUpButton();
    ASSERT_NE(popUp, nullptr);
    // All six languages are offered, whatever is active.
    EXPECT_EQ(popUp->count(), 6);
    EXPECT_EQ(popUp->currentData().toString(), QStringLiteral("en"));
    EXPECT_EQ(popUp->currentText(), QStringLiteral("English")) << "the name from the user's locale";
    // The first active code, en, is the current language.
    EXPECT_EQ(tab.currentLanguage(), language("en"));

    popUp->setCurrentIndex(popUp->findData(QStringLiteral("fr")));
    // The test calls the action itself after changing the index.
    tab.speechLanguagePopUpButtonAction();
    // Choosing French replaces both stored codes with fr alone, and the settings box follows the
    // new language.
    EXPECT_EQ(env->settings().activeLanguageCodes(), QStringList{QStringLiteral("fr")});
    EXPECT_TRUE(language("fr")->isActive());
    EXPECT_FALSE(language("de")->isActive());
    EXPECT_EQ(tab.currentLanguage(), language("fr"));
    EXPECT_EQ(tab.settingsBox()->currentLanguage(), language("fr"));
}

} // namespace
