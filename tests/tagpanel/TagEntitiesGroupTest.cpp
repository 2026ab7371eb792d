// The palette's groups built from voices of our choosing: the shape of the voice
// group (languages, countries, gender groups), the order and labels of the
// language group, the built-in entries, and the custom group's library.
#include "tagpanel/TagEntitiesGroup.h"

#include "app/SettingsController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "platform/speech/SynthesizerBackend.h"
#include "speech/VoicesManager.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTagTemplate.h"
#include "tags/OVVoiceIdentifier.h"
#include "tags/TagEntity.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::BackendVoice;

// Gender codes stored in each BackendVoice. voice() defaults to Neuter, so a voice counts as
// female only when Female is passed explicitly.
constexpr int16_t Female = 2;
constexpr int16_t Neuter = 0;

// A synthesizer backend that reports exactly the voices it was built with. synthesize always
// returns false, so these tests exercise only voice listing and grouping, never speech.
class ListedVoices final : public platform::SynthesizerBackend {
public:
    explicit ListedVoices(std::vector<BackendVoice> voices) : m_voices(std::move(voices)) {}
    QString synthesizerName() const override { return QStringLiteral("listed"); }
    QString creatorCode() const override { return QStringLiteral("lstd"); }
    std::vector<BackendVoice> listVoices() override { return m_voices; }
    bool synthesize(const platform::SynthesisRequest &, platform::SynthesisSink &) override { return false; }

private:
    std::vector<BackendVoice> m_voices;
};

// The identifier is derived from the display name, for example "Ann" gives "v/Ann". The trailing
// field is always 0 here.
BackendVoice voice(const QString &name, const QString &languageTag, int16_t gender = Neuter)
{
    return BackendVoice{QStringLiteral("v/") + name, name, languageTag, gender, 0};
}

/// Settings in memory and a voices manager over a fixed list of voices.
struct Voices {
    // The active codes are written only when the list is non-empty, so a case passing none keeps
    // whatever the settings already hold. The manager is created last, after the settings carry
    // those codes.
    explicit Voices(std::vector<BackendVoice> list, const QStringList &active = {})
        : synthesizer(std::make_shared<ListedVoices>(std::move(list)))
    {
        if (!active.isEmpty())
            settings.setActiveLanguageCodes(active);
        manager = VoicesManager::create(&settings, &center, &synthesizer);
    }
    platform::UserDefaults standard{QString()};
    platform::UserDefaults group{QString()};
    platform::NotificationCenter center;
    // Initialisation follows declaration order. The two UserDefaults and the notification center
    // are declared before settings, so they exist when settings is built from them. The manager,
    // declared last, is assigned in the constructor body.
    SettingsController settings{standard, group, center};
    platform::SpeechSynthesizer synthesizer;
    std::unique_ptr<VoicesManager> manager;
};

/// "label{child,child}" for a group, the label for an entry.
QString shapeOf(const TagEntitiesGroup &group)
{
    QStringList parts;
    // Recursion prints nested groups inline. A leaf prints just its label, and a group whose
    // children() is empty prints "label{}". For example, a German group holding Dora becomes
    // "German{Dora}".
    if (group.children())
        for (const TagsGroupChild &child : *group.children())
            parts << (child.group ? shapeOf(*child.group) : child.entity->label());
    return group.label() + QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

std::string voiceShape(Voices &voices)
{
    // The empty braces pass no custom templates. The voice group is built only from what the
    // voices manager reports.
    const auto group = TagEntitiesGroup::tagsGroupEntityForIndexType(TagsGroupIndexTypeVoice, {}, voices.manager.get());
    return shapeOf(*group).toStdString();
}

TEST(TagEntitiesGroupTest, TheVoiceGroupNestsLanguagesCountriesAndGenders)
{
    // Voice counts decide the layout. The second case has five en-us voices and stays flat. The
    // third reaches six once its two female voices gain male variants (4 + 2), and the fourth has
    // six neuter voices, so both of those are split by gender.
    struct Case {
        const char *name;
        std::vector<BackendVoice> voices;
        std::string expected;
    };
    // The engine adds a male variant to each female voice (and a female one to
    // each male voice); neuter voices come alone.
    const Case cases[] = {
        {"countries under their locale names sorted by country, the voices without a country last under their "
         "own locale name",
         {voice("Ann", "en-us"), voice("Cid", "en"), voice("Bob", "en-gb"), voice("Dora", "de")},
         "VOICES{English{English (United Kingdom){Bob},English (United States){Ann},English{Cid}},German{Dora}}"},
        {"five voices of a country are listed flat, sorted by name",
         {voice("Eve", "en-us"), voice("Dan", "en-us"), voice("Cat", "en-us"), voice("Bo", "en-us"),
          voice("Al", "en-us"), voice("Dora", "de")},
         "VOICES{English{Al,Bo,Cat,Dan,Eve},German{Dora}}"},
        {"six voices are grouped female, male, neuter; one language of one country is labelled with the full "
         "locale name",
         {voice("Oz", "en-us"), voice("Cy", "en-us", Female), voice("Nix", "en-us"), voice("Ann", "en-us", Female)},
         "VOICES{English (United States){Female{Ann,Cy},Male{Ann Male,Cy Male},Neuter{Nix,Oz}}}"},
        {"empty genders are left out",
         {voice("F", "en-us"), voice("E", "en-us"), voice("D", "en-us"), voice("C", "en-us"), voice("B", "en-us"),
          voice("A", "en-us"), voice("Dora", "de")},
         "VOICES{English{Neuter{A,B,C,D,E,F}},German{Dora}}"},
        {"no voice installed: no language groups", {}, "VOICES{}"},
    };
    // Each case builds a fresh Voices, so no manager, settings or notification state carries over
    // between cases. SCOPED_TRACE tags any failure with the case name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Voices voices(c.voices);
        EXPECT_EQ(voiceShape(voices), c.expected);
    }
}

TEST(TagEntitiesGroupTest, TheLanguageGroupListsTheActiveLanguagesByNameWhateverTheirOrder)
{
    // The active codes are deliberately given out of alphabetical order. "it" is not active, so
    // Ida's language must not appear even though her voice is installed.
    Voices voices({voice("Ann", "en-us"), voice("Dora", "de"), voice("Fleur", "fr-fr"), voice("Ida", "it")},
                  {QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("en")});
    const auto group = TagEntitiesGroup::tagsGroupEntityForIndexType(TagsGroupIndexTypeLanguage, {},
                                                                     voices.manager.get());
    // The expected labels each begin with a space and are sorted by language name, not by the
    // order of the active codes.
    EXPECT_EQ(shapeOf(*group).toStdString(), "LANGUAGES{ English, French, German}");
    for (const TagsGroupChild &child : *group->children()) {
        EXPECT_EQ(child.entity->controlTagClass()->name(), QStringLiteral("LanguageTag"));
        EXPECT_FALSE(child.entity->panelImage().isNull()) << "every language shows a flag";
        EXPECT_EQ(child.entity->dragImageSize(), 100u);
    }
    // The first entry's value is the bare code "en", although the only English voice is tagged
    // "en-us".
    EXPECT_EQ(group->children()->at(0).entity->tagValue().toString(), QStringLiteral("en"));
}

TEST(TagEntitiesGroupTest, TheBuiltInGroupHoldsSixEntriesWithTheirValues)
{
    // The built-in group needs no voices manager; only the index type and an empty template list
    // are passed.
    const auto group = TagEntitiesGroup::tagsGroupEntityForIndexType(TagsGroupIndexTypeDefault, {});
    ASSERT_EQ(group->childCount(), 6);
    struct Expected {
        const char *className;
        TagValue value;
    };
    const Expected expected[] = {
        {"ChapterTag", TagValue()},
        {"TextModeTag", TagValue::fromBool(true)},
        {"RateTag", TagValue::fromReal(180.0)},
        {"VolumeTag", TagValue::fromReal(0.5)},
        {"SilenceTag", TagValue::fromInteger(1000)},
        {"SkipTextTag", TagValue::fromBool(true)},
    };
    for (int i = 0; i < 6; ++i) {
        const TagEntity &entry = *group->children()->at(i).entity;
        SCOPED_TRACE(expected[i].className);
        ASSERT_NE(entry.controlTagClass(), nullptr);
        EXPECT_EQ(entry.controlTagClass()->name(), QLatin1String(expected[i].className));
        EXPECT_EQ(entry.tagValue(), expected[i].value);
        EXPECT_FALSE(entry.panelImage().isNull());
        EXPECT_FALSE(entry.label().isEmpty());
    }
    // The index type value 4 yields nullptr rather than a group, so callers must check the result.
    EXPECT_EQ(TagEntitiesGroup::tagsGroupEntityForIndexType(4, {}), nullptr);
}

TEST(TagEntitiesGroupTest, TheCustomGroupHoldsTheLibrarysOwnTemplatesAndGrowsFromNothing)
{
    auto intro = std::make_shared<CustomTagTemplate>();
    const auto group = TagEntitiesGroup::tagsGroupEntityForIndexType(TagsGroupIndexTypeCustom, {intro});
    ASSERT_EQ(group->childCount(), 1);
    // Identity is compared by pointer: the group must hold the very template that was passed in.
    EXPECT_EQ(group->children()->at(0).entity.get(), intro.get()) << "the same object, no copy";

    const auto empty = TagEntitiesGroup::tagsGroupEntityForIndexType(TagsGroupIndexTypeCustom, {});
    // With no templates the group has no children list at all (an empty optional), not an empty
    // list.
    EXPECT_FALSE(empty->children().has_value());
    // Removing from a group with no list must be a harmless no-op.
    empty->removeTagEntity(intro.get()); // nothing to remove from
    // The first insert creates the children list, after which the entity is found at index 0.
    empty->insertTagEntity(intro, 0);
    ASSERT_TRUE(empty->children().has_value());
    EXPECT_EQ(empty->indexOfEntity(intro.get()), 0);
}

} // namespace
} // namespace orvane
