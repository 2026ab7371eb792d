/*
 * Exercises the static image makers of ControlTagImagesManager: pixel and point sizes per scale
 * and flags, badge outlines per scope, symbol colour choice, the catalogue of colours, symbols and
 * artwork, fallbacks for unknown identifiers and scales, the flags and letters on language and
 * voice badges, and tags drawing themselves through the manager. TagImagesFixture supplies a
 * voices provider whose countries, installedNames and locales tests edit, and a director whose
 * scale, visibility and enabled flags drive tag images. Expectations compare whole images with
 * images built by other manager calls, so pixel equality shows which path was taken.
 */
#include "TagImageTestSupport.h"

#include "tags/ControlTagImagesManager.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/FlagsManager.h"
#include "tags/RateTag.h"
#include "tags/TagImageSizing.h"
#include "tags/TagImageStorages.h"
#include "tags/TagImagesProvider.h"

#include <limits>

namespace orvane::test {
namespace {

using Manager = ControlTagImagesManager;

class ControlTagImagesManagerTest : public TagImagesFixture {};

// deviceIndependentSize divides pixel size by the image's device pixel ratio; for example, 56×36
// pixels at ratio 2 gives 28×18 points.
QSize pointSize(const QImage &image) { return image.deviceIndependentSize().toSize(); }

TEST_F(ControlTagImagesManagerTest, imagesFollowTheSizingRule)
{
    const OVVoiceIdentifierPtr voice = voices.defaultVoice;
    struct Case {
        const char *what;
        QImage image;
        QSize points, pixels;
    } cases[] = {
        {"custom badge in the text at 100", Manager::customTagImage("Blue", "Heart_ImageIdentifier", 100, 1, false, false),
         {28, 18}, {56, 36}},
        {"custom badge in the text at 125", Manager::customTagImage("Blue", "Heart_ImageIdentifier", 125, 2, false, false),
         {28, 18}, {70, 45}},
        {"custom drag image at 100", Manager::customTagImage("Blue", "Heart_ImageIdentifier", 100, 1, true, false),
         {28, 18}, {28, 18}},
        {"palette image (finer representation)",
         Manager::customTagImage("Blue", "Heart_ImageIdentifier", 100, 1, false, true), {28, 18}, {56, 36}},
        {"voice badge at 300 without add-grade", Manager::voiceTagImageForVoiceIdentifier(voice, 1, 300, false, false),
         {28, 18}, {168, 108}},
        {"voice badge at 200 with add-grade", Manager::voiceTagImageForVoiceIdentifier(voice, 1, 200, false, true),
         {28, 18}, {448, 288}},
        {"class artwork dragged at 50",
         Manager::contolTagImageForPDFImage(Manager::artworkNamed("Tag_Rate_Global"), 50, true, false), {14, 9},
         {14, 9}},
        {"language badge at 25 with add-grade", Manager::languageTagImageForLanguageCode("en", 3, 25, false, true),
         {28, 18}, {56, 36}},
    };
    // Most cases keep 28×18 points while pixel density varies: ratios are 2 at scale 100, 2.5 at
    // 125, 1 when dragged, 6 for the voice at 300, and 16 for the voice at 200 with add-grade. The
    // dragged artwork at 50 shrinks in points to 14×9 at ratio 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.image.isNull());
        EXPECT_EQ(c.image.size(), c.pixels);
        EXPECT_EQ(pointSize(c.image), c.points);
    }
}

TEST_F(ControlTagImagesManagerTest, badgeShapeFollowsTheScope)
{
    // Corners: a global badge has small rounded corners; an opening badge is a
    // half circle on the left, a closing one on the right.
    struct Case {
        uint64_t scope;
        bool topLeft, topRight;
    } cases[] = {{1, true, true}, {2, false, true}, {3, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scope);
        // Scopes 1, 2 and 3 are the global, opening and closing badges of the comment above. In
        // the 56×36 image, the outer corner pixel (0, 0) is always clear, (4, 4) and (51, 4) are
        // opaque only on a side whose corner is not a half circle, and the centre (28, 18) is
        // solid.
        const QImage badge = Manager::customTagImage("Red", "", 100, c.scope, false, false);
        ASSERT_EQ(badge.size(), QSize(56, 36));
        EXPECT_EQ(alphaAt(badge, 0, 0), 0);
        EXPECT_EQ(alphaAt(badge, 4, 4) == 255, c.topLeft);
        EXPECT_EQ(alphaAt(badge, 51, 4) == 255, c.topRight);
        EXPECT_EQ(alphaAt(badge, 28, 18), 255);
    }
    // Another scope draws only the symbol: no outline.
    const QImage bare = Manager::customTagImage("Red", "Plus_ImageIdentifier", 100, 7, false, false);
    // With scope 7 the point (4, 18) on the left edge is clear, while the symbol still puts some
    // ink at the centre.
    EXPECT_EQ(alphaAt(bare, 4, 18), 0);
    EXPECT_GT(alphaAt(bare, 28, 18), 0);
}

TEST_F(ControlTagImagesManagerTest, aspectFitRatio)
{
    // The ratio is the smaller of width and height fits: min(28/10, 18/20) = min(2.8, 0.9) = 0.9.
    // A zero dimension gives 1.0 instead of dividing by zero.
    EXPECT_DOUBLE_EQ(Manager::proportionalScaleOfSize({10, 20}, {28, 18}), 0.9);
    EXPECT_DOUBLE_EQ(Manager::proportionalScaleOfSize({0, 5}, {28, 18}), 1.0);
}

TEST_F(ControlTagImagesManagerTest, symbolColourFollowsTheBackground)
{
    // Grey 0.5 is at or above the threshold and gets black symbols; 0.49 gets white. An unknown
    // colour identifier also gets white.
    EXPECT_EQ(Manager::colorTypeOfImageSymbolForColor(QColor::fromRgbF(0.5, 0.5, 0.5)), Manager::BlackSymbols);
    EXPECT_EQ(Manager::colorTypeOfImageSymbolForColor(QColor::fromRgbF(0.49, 0.49, 0.49)), Manager::WhiteSymbols);
    EXPECT_EQ(Manager::colorTypeOfImageSymbolForBackgroundColorIdentifier("NotInTheTable"), Manager::WhiteSymbols);
    EXPECT_EQ(Manager::colorTypeOfImageSymbolForBackgroundColorIdentifier("White"), Manager::BlackSymbols);
    EXPECT_EQ(Manager::colorTypeOfImageSymbolForBackgroundColorIdentifier("Graphite"), Manager::WhiteSymbols);

    // Type 1 appends "_White", 2 appends "_Black", and 3 leaves the identifier unchanged; an empty
    // identifier gives a null string.
    EXPECT_EQ(Manager::fullImageSymbolIdentifierForIdentifier("Heart_ImageIdentifier", 1),
              "Heart_ImageIdentifier_White");
    EXPECT_EQ(Manager::fullImageSymbolIdentifierForIdentifier("Heart_ImageIdentifier", 2),
              "Heart_ImageIdentifier_Black");
    EXPECT_EQ(Manager::fullImageSymbolIdentifierForIdentifier("Heart_ImageIdentifier", 3), "Heart_ImageIdentifier");
    EXPECT_TRUE(Manager::fullImageSymbolIdentifierForIdentifier("", 0).isNull());
}

TEST_F(ControlTagImagesManagerTest, everyColourAndSymbolHasItsArtwork)
{
    const QStringList colours = Manager::customTagBackgroundColorIdentifiers();
    ASSERT_FALSE(colours.isEmpty());
    EXPECT_EQ(Manager::customTagBackgroundColorMenuImages().size(), colours.size());
    EXPECT_TRUE(colours.contains(Manager::DefaultBackgroundColorIdentifier));
    for (const QString &colour : colours)
        EXPECT_TRUE(Manager::backgroundColorForIdentifier(colour).has_value()) << colour.toStdString();
    EXPECT_FALSE(Manager::backgroundColorForIdentifier("NotInTheTable").has_value());

    const QStringList symbols = Manager::customTagImageSymbolIdentifiers();
    const QStringList full = Manager::allCustomTagImageSymbolIdentifiers();
    // 34 base symbols each come in a Black and a White variant, giving 68 full identifiers listed
    // in pairs, Black first.
    ASSERT_EQ(symbols.size(), 34);
    ASSERT_EQ(full.size(), 68);
    EXPECT_EQ(full[0], "Check_ImageIdentifier_Black");
    EXPECT_EQ(full[1], "Check_ImageIdentifier_White");
    EXPECT_EQ(full[67], "T_ImageIdentifier_White");
    EXPECT_EQ(Manager::customTagClearImageSymbols().size(), 68);
    for (const QString &identifier : full)
        EXPECT_FALSE(Manager::clearImageSymbolForFullIdentifier(identifier).isNull()) << identifier.toStdString();
    // A base identifier without a colour suffix has no clear image; only full identifiers do.
    EXPECT_TRUE(Manager::clearImageSymbolForFullIdentifier("Heart_ImageIdentifier").isNull());

    for (const QString &colour : {QStringLiteral("Blue"), QStringLiteral("Yellow")}) {
        QStringList identifiers;
        // Each colour's menu gives one image per base symbol and fills identifiers with the base
        // list in the same order.
        const QList<QImage> menu = Manager::customTagImageSymbolForMenuItemsWithBackgroundColorIdentifier(colour,
                                                                                                          &identifiers);
        EXPECT_EQ(menu.size(), 34);
        EXPECT_EQ(identifiers, symbols);
    }

    for (const char *name : {"Tag_Rate_Global", "Tag_Rate_First", "Tag_Rate_Last", "Tag_Volume_Global",
                                "Tag_Volume_First", "Tag_Volume_Last", "Tag_Text_Global", "Tag_Text_First",
                                "Tag_Text_Last", "Tag_DoNotRead_Global", "Tag_DoNotRead_First", "Tag_DoNotRead_Last",
                                "Tag_Silence_Global", "Tag_Chapter_Global", "Tag_Voice_SpeechBubble",
                                "CustomTagImageMaskGlobal", "CustomTagImageMaskFirst", "CustomTagImageMaskLast",
                                "SymbolOfCustomTag_Heart_ImageIdentifier_White", "TagBarRateTag", "TagBarVolumeTag",
                                "TagBarSilenceTag", "TagBarTextModeTag", "TagBarChapterTag"})
        EXPECT_FALSE(Manager::artworkNamed(name).isNull()) << name;
    // Unknown artwork names yield a null image rather than a placeholder.
    EXPECT_TRUE(Manager::artworkNamed("Tag_Rate_Sideways").isNull());
    EXPECT_TRUE(Manager::artworkNamed("NoSuchArtwork").isNull());
}

TEST_F(ControlTagImagesManagerTest, valuesTheClassCannotDrawGiveTheDefaultBadge)
{
    // Colour and symbol identifiers that came from a file or a paste.
    const QImage unknown = Manager::customTagImage("NoSuchColour", "NoSuchSymbol", 100, 1, false, false);
    const QImage fallback = Manager::customTagImage(Manager::DefaultBackgroundColorIdentifier, "", 100, 1, false, false);
    ASSERT_FALSE(unknown.isNull());
    // An unknown colour and symbol draw exactly like the default colour with no symbol.
    EXPECT_EQ(unknown, fallback);

    // Scales no director offers (0, absurdly large) are drawn at the default scale.
    const QImage atDefault = Manager::customTagImage("Blue", "Plus_ImageIdentifier", 125, 1, true, false);
    // 0, 801, 2^40 and the largest uint64_t all draw like scale 125. The chapter artwork at those
    // scales therefore has the 70×45 size seen at 125 in the first test.
    for (uint64_t scale : {uint64_t(0), uint64_t(801), uint64_t(1) << 40, std::numeric_limits<uint64_t>::max()}) {
        SCOPED_TRACE(scale);
        EXPECT_EQ(Manager::customTagImage("Blue", "Plus_ImageIdentifier", scale, 1, true, false), atDefault);
        EXPECT_EQ(Manager::voiceTagImageForVoiceIdentifier(nullptr, 2, scale, true, true).size(),
                  TagImageSizing(125, true, true).pixels());
        EXPECT_EQ(Manager::contolTagImageForPDFImage(Manager::artworkNamed("Tag_Chapter_Global"), scale, false, false)
                      .size(),
                  QSize(70, 45));
    }

    // A custom tag whose template names an unknown colour and symbol still shows.
    auto tagTemplate = std::make_shared<CustomTagTemplate>();
    tagTemplate->setBackgroundColorIdentifier("NoSuchColour");
    tagTemplate->setImageSymbolIdentifier("NoSuchSymbol");
    auto tag = bound(std::make_shared<CustomTag>(tagTemplate, ControlTagScopeLocalEnd));
    director->setScaleFactorType(100);
    director->setIsTagsVisible(true);
    director->setIsTagsEnabled(true);
    // Even with the unknown template values, the tag draws the normal 56×36 badge at scale 100.
    EXPECT_EQ(tag->tagImage().size(), QSize(56, 36));
}

TEST_F(ControlTagImagesManagerTest, languageBadgeShowsTheFlagOfTheLanguagesVoice)
{
    const auto flagBadge = [](const QString &locale) {
        return Manager::contolTagImageForPDFImage(FlagsManager::flagImageForLocaleIdentifier(locale, 1), 100, false,
                                                  true);
    };
    // "en" is installed with a voice of the United States.
    EXPECT_EQ(Manager::languageTagImageForLanguageCode("en", 1, 100, false, true), flagBadge("en_US"));
    // A voice without a country shows its language's flag.
    voices.countries.insert("de", "");
    EXPECT_EQ(Manager::languageTagImageForLanguageCode("de", 1, 100, false, true), flagBadge("de"));
    // A language with no voice, an empty code or no voices at all: the undefined-language flag.
    const QImage undefined = flagBadge(FlagsManager::UndefinedLanguageIdentifier);
    // A language with no voice and an empty code both fall back to the undefined flag. Removing
    // the shared provider makes even "en" fall back.
    EXPECT_EQ(Manager::languageTagImageForLanguageCode("fr", 1, 100, false, true), undefined);
    EXPECT_EQ(Manager::languageTagImageForLanguageCode("", 1, 100, false, true), undefined);
    EXPECT_NE(flagBadge("en_US"), undefined);
    TagVoicesProvider::setShared(nullptr);
    EXPECT_EQ(Manager::languageTagImageForLanguageCode("en", 1, 100, false, true), undefined);
}

TEST_F(ControlTagImagesManagerTest, voiceBadgeShowsFlagAndLetter)
{
    // The last argument is true only for scope 2, which moves the bubble on an opening badge.
    const auto parts = [](const QString &locale, const QString &text, uint64_t scope) {
        return Manager::voiceTagImageForBackgroundPDFImage(FlagsManager::flagImageForLocaleIdentifier(locale, scope),
                                                           text, 100, false, true, scope == 2);
    };
    const auto badge = [](const OVVoiceIdentifierPtr &voice, uint64_t scope) {
        return Manager::voiceTagImageForVoiceIdentifier(voice, scope, 100, false, true);
    };
    const QString undefined = FlagsManager::UndefinedLanguageIdentifier;
    const auto installed = OVVoiceIdentifier::create("espeak-ng:gmw/en-US", {}, 0, "Stored name");
    voices.installedNames.insert("espeak-ng:gmw/en-US", "victoria");
    // The letter comes from the installed name ("victoria" gives "V"), not the stored name.
    EXPECT_EQ(badge(installed, 1), parts("en_US", "V", 1));
    EXPECT_EQ(badge(installed, 2), parts("en_US", "V", 2)); // the bubble moves right on an opening badge
    EXPECT_NE(parts("en_US", "V", 2), Manager::voiceTagImageForBackgroundPDFImage(
                                          FlagsManager::flagImageForLocaleIdentifier("en_US", 2), "V", 100, false,
                                          true, false));
    // An uninstalled voice shows its stored name's capitalised initial in brackets on the
    // undefined flag. An empty name or a null voice shows "[]".
    EXPECT_EQ(badge(OVVoiceIdentifier::create("gone", {}, 0, "alex"), 3), parts(undefined, "[A]", 3));
    EXPECT_EQ(badge(OVVoiceIdentifier::create("gone", {}, 0, ""), 1), parts(undefined, "[]", 1));
    EXPECT_EQ(badge(nullptr, 1), parts(undefined, "[]", 1));
    EXPECT_NE(parts(undefined, "[A]", 1), parts(undefined, "[]", 1));
    // An installed voice without a locale keeps its letter on the undefined flag.
    voices.locales.clear();
    // Without a locale the installed voice keeps its letter but loses its country flag.
    EXPECT_EQ(badge(installed, 1), parts(undefined, "V", 1));
}

TEST_F(ControlTagImagesManagerTest, tagsDrawThroughTheManagerAndShowTheDisabledLook)
{
    director->setScaleFactorType(100);
    director->setIsTagsVisible(true);
    director->setIsTagsEnabled(true);
    const auto tag = bound(std::make_shared<RateTag>(200.0, ControlTagScopeLocalBegin));
    const QImage enabled = tag->tagImage();
    ASSERT_EQ(enabled.size(), QSize(56, 36));
    // A LocalBegin rate tag draws the Tag_Rate_First artwork at the director's scale.
    EXPECT_EQ(enabled, Manager::contolTagImageForPDFImage(Manager::artworkNamed("Tag_Rate_First"), 100, false, false));

    director->setIsTagsEnabled(false);
    const QImage disabled = tag->tagImage();
    ASSERT_EQ(disabled.size(), enabled.size());
    // The disabled look scales alpha by 0.3 and rounds. For example, a fully opaque centre of 255
    // becomes qRound(76.5) = 77.
    EXPECT_EQ(alphaAt(disabled, 28, 18), qRound(alphaAt(enabled, 28, 18) * 0.3));

    // Callers that hold bitmaps get the artwork at the finest density a tag uses.
    const TagImagesProvider &provider = Manager::tagImagesProvider();
    const QImage artwork = provider.baseImageNamed("Tag_Rate_First");
    // The base artwork is 448×288, 16 times the 28×18 point size; the provider scales it down to
    // 56×36 at 100.
    EXPECT_EQ(artwork.size(), QSize(448, 288));
    EXPECT_EQ(provider.contolTagImageForPDFImage(artwork, 100, false, false).size(), QSize(56, 36));

    auto tagTemplate = std::make_shared<CustomTagTemplate>();
    tagTemplate->setBackgroundColorIdentifier("Teal");
    tagTemplate->setImageSymbolIdentifier("Check_ImageIdentifier");
    EXPECT_EQ(tagTemplate->panelImage(), Manager::panelImageForCustomTagTemplate(*tagTemplate));
    // Teal calls for white symbols, so the template path passes the "_White" variant of its symbol
    // with the same scale and scope.
    EXPECT_EQ(Manager::customTagImageForCustomTagTemplate(*tagTemplate, 150, 3, false),
              Manager::customTagImageForBackgroundColorIdentifier("Teal", "Check_ImageIdentifier_White", 150, 3, false,
                                                                  false));
}

} // namespace
} // namespace orvane::test
