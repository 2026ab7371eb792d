// The language and voice menus of the editors: which headings a set of installed
// voices gets, what is selected, languages and voices that are not active or not
// installed, and the rule that keeps a voice in the chosen language.
#include <gtest/gtest.h>

#include "EditorsTestSupport.h"
#include "tageditors/LanguageTagEditingViewController.h"
#include "tageditors/LanguageVoiceMenus.h"
#include "tageditors/VoiceTagEditingViewController.h"
#include "tags/LanguageTag.h"
#include "tags/VoiceTag.h"

#include <QComboBox>
#include <QLocale>

using namespace orvane;
using orvane::test::comboShape;
using orvane::test::EditorVoicesFixture;
using orvane::test::engineVoice;
using orvane::test::UndoableTags;

namespace {

// Sets the default locale to en_US so that language and country names come out in English, as in
// "German (Germany)". TearDown puts the system locale back so the setting does not leak into later
// tests.
struct LanguageVoiceMenusTest : ::testing::Test {
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Fills a throwaway combo box with the menu and reads it back. In the expected lists below,
    // bracketed items are headings, "---" is a separator and a trailing "*" marks the current
    // voice or language.
    static QStringList shapeOf(const SpeechMenu &menu)
    {
        QComboBox box;
        LanguageVoiceMenus::fill(&box, menu);
        return comboShape(&box);
    }
};

TEST_F(LanguageVoiceMenusTest, HeadingsFollowHowManyLanguagesAndCountriesAreListed)
{
    // English has voices in two countries and German in one, so the three menus below show both
    // heading rules. French is not active here, yet it still appears when every language is
    // listed.
    EditorVoicesFixture voices(EditorVoicesFixture::standardVoices(), {"en", "de"});
    const LanguageVoiceMenus menus(voices.voices());
    // Bob is passed as the current voice, so his is the entry marked with "*". The false third
    // argument keeps a missing voice off the top of the menu (see the not-installed test).
    const OVVoiceIdentifierPtr bob = voices.voiceNamed(QStringLiteral("Bob"));

    // The voices manager adds a variant of the other gender to each voice.
    // One language with two countries: a language heading and both country headings.
    EXPECT_EQ(shapeOf(menus.voiceMenu(QStringLiteral("en"), bob, false)),
              QStringList({"[English]", "[English (United Kingdom)]", "Gil", "Gil Female", "---",
                           "[English (United States)]", "Amy", "Amy Male", "Bob*", "Bob Female"}));
    // One language with one country: the country heading only.
    EXPECT_EQ(shapeOf(menus.voiceMenu(QStringLiteral("de"), nullptr, false)),
              QStringList({"[German (Germany)]", "Hans", "Hans Female"}));
    // Every language: each gets a heading and a separator before it but the first.
    EXPECT_EQ(shapeOf(menus.voiceMenu(std::nullopt, bob, false)),
              QStringList({"[English]", "[English (United Kingdom)]", "Gil", "Gil Female", "---",
                           "[English (United States)]", "Amy", "Amy Male", "Bob*", "Bob Female", "---", "[French]",
                           "Fleur", "Fleur Male", "---", "[German]", "Hans", "Hans Female"}));
}

TEST_F(LanguageVoiceMenusTest, SixVoicesOfACountryAreGroupedByGenderAndVoicesWithoutCountryComeLast)
{
    // Four Spanish voices share one gender value and two share another. With the added variants
    // Spain has twelve entries, split under gender headings and alphabetical within each. Zed has
    // a bare language code, so it follows a separator with no country heading.
    std::vector<platform::BackendVoice> engine;
    for (const char *name : {"Ann", "Eve", "Ida", "Uma"})
        engine.push_back(engineVoice(QLatin1String(name), QStringLiteral("es-ES"), 2));
    for (const char *name : {"Ben", "Tom"})
        engine.push_back(engineVoice(QLatin1String(name), QStringLiteral("es-ES"), 1));
    engine.push_back(engineVoice(QStringLiteral("Zed"), QStringLiteral("es"), 1));
    EditorVoicesFixture voices(engine, {"es"});
    const LanguageVoiceMenus menus(voices.voices());
    EXPECT_EQ(shapeOf(menus.voiceMenu(QStringLiteral("es"), voices.voiceNamed(QStringLiteral("Tom")), false)),
              QStringList({"[Spanish]", "[Spanish (Spain)]", "[Female]", "Ann", "Ben Female", "Eve", "Ida",
                           "Tom Female", "Uma", "[Male]", "Ann Male", "Ben", "Eve Male", "Ida Male", "Tom*", "Uma Male",
                           "---", "Zed", "Zed Female"}))
        << "no neuter heading: no neuter voice";
}

TEST_F(LanguageVoiceMenusTest, AVoiceThatIsNotInstalledIsShownByItsNameOnTop)
{
    EditorVoicesFixture voices(EditorVoicesFixture::standardVoices(), {"en"});
    const LanguageVoiceMenus menus(voices.voices());
    // This identifier was never installed by the fixture. With the third argument true it heads
    // the menu as a selected heading followed by a separator; with false it is simply dropped.
    const OVVoiceIdentifierPtr gone =
        OVVoiceIdentifier::create(QStringLiteral("test/Gone"), QStringLiteral("espeak-ng"), 0, QStringLiteral("Gone"));
    EXPECT_EQ(shapeOf(menus.voiceMenu(QStringLiteral("de"), gone, true)),
              QStringList({"[Gone]*", "---", "[German (Germany)]", "Hans", "Hans Female"}));
    EXPECT_EQ(shapeOf(menus.voiceMenu(QStringLiteral("de"), gone, false)),
              QStringList({"[German (Germany)]", "Hans", "Hans Female"})) << "a new template shows no missing voice";
}

TEST_F(LanguageVoiceMenusTest, TheLanguageMenuListsActiveLanguagesAndTheSubjectsOwn)
{
    EditorVoicesFixture voices(EditorVoicesFixture::standardVoices(), {"fr", "en"});
    const LanguageVoiceMenus menus(voices.voices());
    // The subject's own code is already active, so the result is just the active codes in their
    // settings order. An inactive subject code such as "it" is appended last.
    EXPECT_EQ(menus.availableLanguageCodes(QStringLiteral("en")), QStringList({"fr", "en"}));
    const QStringList codes = menus.availableLanguageCodes(QStringLiteral("it"));
    EXPECT_EQ(codes, QStringList({"fr", "en", "it"}));
    // The menu sorts by displayed name, not by code order, so fr, en, it becomes English, French,
    // Italian, with the subject's language marked.
    EXPECT_EQ(shapeOf(menus.languageMenu(codes, QStringLiteral("it"))), QStringList({"English", "French", "Italian*"}));

    // The language tag's editor: choosing another language replaces the code.
    UndoableTags tags;
    const auto tag = tags.bind(std::make_shared<LanguageTag>(QStringLiteral("it"), ControlTagScopeGlobal));
    LanguageTagEditingViewController editor;
    editor.setSpeechControlTag(tag);
    EXPECT_EQ(comboShape(editor.languagePopUpButton()), QStringList({"English", "French", "Italian*"}));
    // Index 1 of the sorted menu is French. The action writes "fr" into the tag through the
    // undoable binding, and the undo must bring the popup back to Italian.
    editor.languagePopUpButton()->setCurrentIndex(1);
    editor.languagePopUpButtonAction();
    EXPECT_EQ(tag->languageCode(), QStringLiteral("fr"));
    tags.undo.undo();
    EXPECT_EQ(editor.languagePopUpButton()->currentText(), QStringLiteral("Italian"));
}

TEST_F(LanguageVoiceMenusTest, TheVoiceTagEditorListsEveryLanguageAndWritesTheChosenVoice)
{
    EditorVoicesFixture voices(EditorVoicesFixture::standardVoices(), {"en"});
    UndoableTags tags;
    // Hans speaks German, which is not active here. The editor still shows Hans as current because
    // the voice tag editor's menu lists every language; Fleur is then picked by her text.
    const auto tag = tags.bind(std::make_shared<VoiceTag>(voices.voiceNamed(QStringLiteral("Hans")), ControlTagScopeGlobal));
    VoiceTagEditingViewController editor;
    editor.setSpeechControlTag(tag);
    QComboBox *menu = editor.voiceIDPopUpButton();
    EXPECT_EQ(menu->currentText(), QStringLiteral("Hans"));
    menu->setCurrentIndex(menu->findText(QStringLiteral("Fleur")));
    editor.voiceIDPopUpButtonAction();
    EXPECT_TRUE(OVVoiceIdentifier::equal(tag->voiceIdentifier(), voices.voiceNamed(QStringLiteral("Fleur"))));
}

TEST_F(LanguageVoiceMenusTest, AlignmentKeepsAVoiceThatSpeaksTheLanguageAndReplacesOneThatDoesNot)
{
    EditorVoicesFixture voices(EditorVoicesFixture::standardVoices(), {"en", "de"});
    const LanguageVoiceMenus menus(voices.voices());
    const OVVoiceIdentifierPtr gil = voices.voiceNamed(QStringLiteral("Gil"));
    // A voice that already speaks the language comes back as the very same pointer; the other
    // cases only compare identifiers.
    EXPECT_EQ(menus.alignedVoice(gil, QStringLiteral("en")), gil);
    // Gil does not speak German, so a German voice takes his place. A null voice with French
    // yields Fleur, and a code that no installed voice speaks yields null.
    EXPECT_TRUE(OVVoiceIdentifier::equal(menus.alignedVoice(gil, QStringLiteral("de")),
                                         voices.voiceNamed(QStringLiteral("Hans"))));
    EXPECT_TRUE(OVVoiceIdentifier::equal(menus.alignedVoice(nullptr, QStringLiteral("fr")),
                                         voices.voiceNamed(QStringLiteral("Fleur"))));
    EXPECT_EQ(menus.alignedVoice(gil, QStringLiteral("xx")), nullptr) << "no installed voice speaks it";
}

} // namespace
