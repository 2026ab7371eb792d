/*
 * Tests CustomTag, a control tag that reads its values from a CustomTagTemplate until its first
 * change. On that change it copies the template's values into its own dictionary and marks itself
 * customized. Undo of that first change makes the tag follow the template again, and redo copies
 * from the template's current values before reapplying the change. Other tests cover returning to
 * the template, pairs sharing one value, tags with no template, equality, value validation and
 * description hooks, and badge images cached by colour and symbol.
 */
#include "CustomTagTestSupport.h"

#include "platform/foundation/Localization.h"
#include "tags/TagEditingViewController.h"

#include <functional>

using namespace orvane;
using namespace orvane::test;
using platform::ArchiveValue;
using platform::localized;

namespace {

// tagOf creates a tag for a template and a scope, global by default, and passes it through the
// fixture's bound. dictionaryOf reads the value dictionary that holds the tag's copies and
// customized flag.
class CustomTagTest : public CustomTagFixture {
protected:
    std::shared_ptr<CustomTag> tagOf(const std::shared_ptr<CustomTagTemplate> &t,
                                     ControlTagScope scope = ControlTagScopeGlobal)
    {
        return bound(std::make_shared<CustomTag>(t, scope));
    }
    static ArchiveValue::Dictionary dictionaryOf(const CustomTag &tag) { return tag.controlTagValue().toDictionary(); }
};

// Undo action name keys: one for any property change, one for returning to the template.
const QString PropertyAction = QStringLiteral("CustomTagPropertyUndoRedoActionName");
const QString RevertAction = QStringLiteral("CustomTagRevertToMasterUndoRedoActionName");

} // namespace

// A tag that has not been changed reads the template live, including a rate set on the template
// after the tag was made, and writes no customized flag.
TEST_F(CustomTagTest, followsItsTemplateUntilChanged)
{
    const auto t = boundTemplate();
    t->setRateEnabled(true);
    const auto tag = tagOf(t);
    EXPECT_EQ(tag->tagTemplate(), t);
    EXPECT_EQ(tag->rate(), 180.0);
    EXPECT_TRUE(tag->isRateEnabled());
    t->setRate(200);
    EXPECT_EQ(tag->rate(), 200.0);
    EXPECT_FALSE(tag->isCustomized());
    EXPECT_FALSE(dictionaryOf(*tag).contains(CustomTag::IsTagCustomizedKey));
    // Following a template registers nothing on the tag.
    EXPECT_EQ(notificationsFor(tag), 0);
}

TEST_F(CustomTagTest, firstChangeCopiesTheTemplateAndItsUndoFollowsTheTemplateAgain)
{
    const auto t = boundTemplate();
    t->setLanguageEnabled(true);
    t->setLanguageCode(QStringLiteral("en"));
    const auto tag = tagOf(t);
    undo.removeAllActions();
    delegate.calls.clear();

    // One change on the tag copies every template value and marks the tag customized.
    tag->setVolume(0.8);
    EXPECT_TRUE(tag->isCustomized());
    const auto copies = dictionaryOf(*tag);
    EXPECT_EQ(copies.value(CustomTag::VolumeKey).toReal(), 0.8);
    // These values were copied from the template, not set by the change: rate 180, silence 1000,
    // language "en" and character mode on.
    EXPECT_EQ(copies.value(CustomTag::RateKey).toReal(), 180.0);
    EXPECT_EQ(copies.value(CustomTag::SilenceKey).toInteger(), 1000);
    EXPECT_EQ(copies.value(CustomTag::LanguageCodeKey).toString(), QStringLiteral("en"));
    EXPECT_TRUE(copies.value(CustomTag::CharacterByCharacterModeKey).toBool());
    EXPECT_FALSE(copies.contains(CustomTag::VoiceIdentifierKey)); // the template has no voice
    EXPECT_EQ(copies.size(), 2 + 11); // template, flag and all copies but the absent voice
    EXPECT_EQ(undo.undoActionName(), localized(PropertyAction));
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("value ") + tag->tagId(), QStringLiteral("notify")}));

    t->setRate(300); // no longer seen by the customized tag
    EXPECT_EQ(tag->rate(), 180.0);

    // Removing the template's rate step lets undo reach the tag's change. The tag then follows the
    // template again and sees its rate of 300.
    undo.removeAllActionsWithTarget(t.get()); // keep only the tag's step
    undo.undo();
    EXPECT_FALSE(tag->isCustomized());
    EXPECT_EQ(tag->rate(), 300.0);
    EXPECT_EQ(tag->volume(), 0.5);
    EXPECT_EQ(undo.redoActionName(), localized(PropertyAction));

    // Redo copies the template's values of now and applies the change again.
    undo.disableUndoRegistration(); // a template step would clear the redo
    t->setSilence(5);
    undo.enableUndoRegistration();
    // Redo picks up silence 5, which was set after the undo, so it copies the template afresh
    // rather than replaying the earlier copy.
    undo.redo();
    EXPECT_TRUE(tag->isCustomized());
    EXPECT_EQ(tag->volume(), 0.8);
    EXPECT_EQ(tag->rate(), 300.0);
    EXPECT_EQ(tag->silence(), 5u);
}

// Only the first change copies the template. The first undo brings back 90 with the tag still
// customized; the second brings back the template's 180.
TEST_F(CustomTagTest, laterChangesOnlyChangeTheCopies)
{
    const auto t = boundTemplate();
    const auto tag = tagOf(t);
    tag->setRate(90);
    tag->setRate(120);
    undo.undo();
    EXPECT_TRUE(tag->isCustomized());
    EXPECT_EQ(tag->rate(), 90.0);
    undo.undo();
    EXPECT_FALSE(tag->isCustomized());
    EXPECT_EQ(tag->rate(), 180.0);
}

TEST_F(CustomTagTest, settingTheEffectiveValueDoesNothing)
{
    const auto t = boundTemplate();
    const auto tag = tagOf(t);
    undo.removeAllActions();
    // Each call sets the value the tag already shows through the template (rate 180, volume off,
    // no language, no voice), so nothing is recorded and the tag stays uncustomized.
    tag->setRate(180);
    tag->setVolumeEnabled(false);
    tag->setLanguageCode(QString());
    tag->setVoiceIdentifier(nullptr);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(tag->isCustomized());

    tag->setLanguageCode(QStringLiteral("de"));
    EXPECT_TRUE(tag->isCustomized());
    EXPECT_EQ(tag->languageCode(), QStringLiteral("de"));
    // An equal voice identifier is no change on a tag; none removes the copy.
    const auto voice = OVVoiceIdentifier::create(QStringLiteral("v"), {}, 0, {});
    tag->setVoiceIdentifier(voice);
    undo.removeAllActions();
    // Unlike the template, which compares voices by identity, a tag records no step for a new
    // identifier with the same content.
    tag->setVoiceIdentifier(OVVoiceIdentifier::create(QStringLiteral("v"), {}, 0, {}));
    EXPECT_FALSE(undo.canUndo());
    tag->setVoiceIdentifier(nullptr);
    // Setting no voice removes the key instead of storing a null.
    EXPECT_FALSE(dictionaryOf(*tag).contains(CustomTag::VoiceIdentifierKey));
}

TEST_F(CustomTagTest, bothTagsOfAPairAreCustomizedTogether)
{
    const auto t = boundTemplate();
    const auto open = tagOf(t, ControlTagScopeLocalBegin);
    const auto close = tagOf(t, ControlTagScopeLocalEnd);
    // The closing tag takes the opening tag's id and reuses its value, so both read one
    // dictionary.
    close->setTagId(open->tagId());
    ASSERT_TRUE(close->reuseValueFromTag(open));
    close->setSilenceEnabled(true);
    EXPECT_TRUE(open->isCustomized());
    EXPECT_TRUE(open->isSilenceEnabled());
    // Changing the closing tag customizes the opening one, and the opening tag receives one
    // notification.
    EXPECT_EQ(notificationsFor(open), 1);
}

TEST_F(CustomTagTest, unboundTagChangesSilently)
{
    const auto t = boundTemplate();
    // Made without bound, the tag still customizes itself but reaches neither the undo manager nor
    // the delegate.
    const auto tag = std::make_shared<CustomTag>(t, ControlTagScopeGlobal);
    undo.removeAllActions();
    tag->setRate(99);
    EXPECT_TRUE(tag->isCustomized());
    EXPECT_EQ(tag->rate(), 99.0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(CustomTagTest, returnToTemplateKeepsTheCopiesAndIsUndoable)
{
    const auto t = boundTemplate();
    const auto tag = tagOf(t);
    tag->setRate(90);
    undo.removeAllActions();
    delegate.calls.clear();

    tag->revertToTemplate();
    EXPECT_FALSE(tag->isCustomized());
    EXPECT_EQ(tag->rate(), 180.0);
    // Returning keeps the copied rate of 90 in the dictionary and stores the flag as false; the
    // tag reads the template's 180 again.
    EXPECT_EQ(dictionaryOf(*tag).value(CustomTag::RateKey).toReal(), 90.0);
    EXPECT_EQ(dictionaryOf(*tag).value(CustomTag::IsTagCustomizedKey), ArchiveValue::fromBool(false));
    EXPECT_EQ(undo.undoActionName(), localized(RevertAction));
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("value ") + tag->tagId(), QStringLiteral("notify")}));

    undo.undo();
    EXPECT_TRUE(tag->isCustomized());
    EXPECT_EQ(tag->rate(), 90.0);
    EXPECT_EQ(undo.redoActionName(), localized(RevertAction));
    undo.redo();
    EXPECT_FALSE(tag->isCustomized());

    // Not customized: nothing to return from, nothing happens.
    undo.removeAllActions();
    // A tag that is not customized has nothing to return from, so no step is recorded.
    tag->revertToTemplate();
    EXPECT_FALSE(undo.canUndo());
}

// The undo of a return to the template must bring back the values the tag had,
// even when the tag was changed again in between (which re-copies the template).
TEST_F(CustomTagTest, undoOfReturnRestoresTheValuesOfThatMoment)
{
    const auto t = boundTemplate();
    const auto tag = tagOf(t);
    tag->setRate(90);
    tag->setVolume(0.2);
    tag->setSilenceEnabled(true);
    undo.removeAllActions();

    tag->revertToTemplate();
    t->setVolume(0.9);
    // Removing the template's volume step makes the next undo reach the tag's silence change.
    undo.removeAllActionsWithTarget(t.get());
    tag->setSilence(7); // customizes again from the template: volume 0.9, rate 180
    EXPECT_EQ(tag->volume(), 0.9);

    undo.undo(); // the silence change: back to following the template
    EXPECT_FALSE(tag->isCustomized());
    undo.undo(); // the return to the template
    EXPECT_TRUE(tag->isCustomized());
    EXPECT_EQ(tag->rate(), 90.0);
    EXPECT_EQ(tag->volume(), 0.2);
    EXPECT_TRUE(tag->isSilenceEnabled());
    // Silence 1000 is the template value copied at the first customization; the later 7 belonged
    // to the undone step.
    EXPECT_EQ(tag->silence(), 1000u);
}

// A tag whose template is missing (a damaged file, a failed merge) is customized
// from its own values instead of failing.
TEST_F(CustomTagTest, tagWithoutTemplateCustomizesFromItsOwnValues)
{
    // With no template, the tag reads its own empty values, 0 and false. Enabling the rate
    // customizes from these, so the rate stays 0.
    const auto orphan = tagOf(nullptr);
    EXPECT_EQ(orphan->rate(), 0.0);
    EXPECT_FALSE(orphan->isRateEnabled());
    orphan->setRateEnabled(true);
    EXPECT_TRUE(orphan->isCustomized());
    EXPECT_TRUE(orphan->isRateEnabled());
    EXPECT_EQ(orphan->rate(), 0.0);
    orphan->setRate(150);
    EXPECT_EQ(orphan->rate(), 150.0);
    // The first undo removes the rate of 150 and the second removes the enabling, leaving the tag
    // uncustomized again.
    undo.undo();
    undo.undo();
    EXPECT_FALSE(orphan->isCustomized());
    EXPECT_FALSE(orphan->isRateEnabled());
    undo.redo();
    EXPECT_TRUE(orphan->isRateEnabled());

    // A tag whose box holds no value at all (nothing was stored for its id).
    auto empty = bound(std::make_shared<CustomTag>());
    // The tag has no value container, so it reads 0. Customizing and then returning to the
    // template brings back that 0.
    empty->setTagValueContainer(nullptr);
    EXPECT_EQ(empty->volume(), 0.0);
    empty->setVolume(0.6);
    EXPECT_TRUE(empty->isCustomized());
    EXPECT_EQ(empty->volume(), 0.6);
    empty->revertToTemplate();
    EXPECT_EQ(empty->volume(), 0.0);

    // Rebinding to none is refused; a template can be bound afterwards.
    orphan->setTagTemplate(nullptr);
    const auto t = boundTemplate();
    orphan->setTagTemplate(t);
    EXPECT_EQ(orphan->tagTemplate(), t);
}

TEST_F(CustomTagTest, equalityFollowsTemplateStateAndEnabledValues)
{
    auto makeTemplate = [] {
        auto t = std::make_shared<CustomTagTemplate>();
        t->setLabel(QStringLiteral("T"));
        t->setBackgroundColorIdentifier(QStringLiteral("Blue"));
        t->setImageSymbolIdentifier(QStringLiteral("A_ImageIdentifier"));
        return t;
    };
    const auto t1 = makeTemplate();
    const auto t2 = makeTemplate();
    struct Case {
        const char *name;
        std::function<void(CustomTag &, CustomTag &)> change;
        bool equal;
    };
    // Tags that follow equal templates compare equal, while a customized tag never equals one that
    // follows. Two customized tags compare only enabled values, so rates 99 and 98 with the rate
    // off still count as equal.
    const Case cases[] = {
        {"both following equal templates", [](auto &, auto &) {}, true},
        {"one customized", [](auto &a, auto &) { a.setRate(99); }, false},
        {"both customized, differing only where off",
         [](auto &a, auto &b) { a.setRate(99); b.setRate(98); }, true},
        {"both customized, differing where on",
         [](auto &a, auto &b) { a.setRateEnabled(true); b.setRateEnabled(true); b.setRate(98); }, false},
        {"different scopes", [](auto &, auto &b) { b.setScopeType(ControlTagScopeLocalBegin); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CustomTag a(t1, ControlTagScopeGlobal);
        CustomTag b(t2, ControlTagScopeGlobal);
        c.change(a, b);
        EXPECT_EQ(a.isEqualToControlTag(b), c.equal);
    }
    CustomTag orphan(nullptr, ControlTagScopeGlobal);
    // A tag without a template is unequal even to itself.
    EXPECT_FALSE(orphan.isEqualToControlTag(orphan));
}

TEST_F(CustomTagTest, classHooks)
{
    const auto t = boundTemplate();
    CustomTag open(t, ControlTagScopeLocalBegin);
    EXPECT_EQ(open.axDescription(), localized(QStringLiteral("OpeningCustomTagAXDescription")));
    EXPECT_EQ(open.axDescription(), QStringLiteral("Opening custom tag"));
    EXPECT_NE(open.editingViewController(), nullptr);
    // A fresh default tag returns the same controller pointer, so the controller is shared across
    // instances.
    EXPECT_EQ(open.editingViewController(), CustomTag().editingViewController());
    EXPECT_EQ(open.editingViewController()->editorClassName(), QStringLiteral("CustomTagEditingViewController"));
    EXPECT_TRUE(ControlTag::controlTagsNotEditableAfterInsertion().contains(open.className()));

    struct Case {
        const char *name;
        TagValue value;
        bool usable;
    };
    // Wraps entries in an archive value whose class is named NSMutableDictionary.
    auto dict = [](ArchiveValue::Dictionary d) { return ArchiveValue::fromDictionary(d, QStringLiteral("NSMutableDictionary")); };
    // A missing value, an empty dictionary and a template's own value are usable. A
    // non-dictionary, or a dictionary with a known key holding the wrong type, is refused.
    const Case cases[] = {
        {"none", TagValue(), true},
        {"empty dictionary", dict({}), true},
        {"template value", t->tagValue(), true},
        {"number", TagValue::fromReal(3), false},
        {"string", TagValue::fromString(QStringLiteral("x")), false},
        {"template is a number", dict({{CustomTag::TagTemplateKey, ArchiveValue::fromInteger(0)}}), false},
        {"language code is a number", dict({{CustomTag::LanguageCodeKey, ArchiveValue::fromInteger(1)}}), false},
        {"rate is a string", dict({{CustomTag::RateKey, ArchiveValue::fromString(QStringLiteral("fast"))}}), false},
        {"voice is a string", dict({{CustomTag::VoiceIdentifierKey, ArchiveValue::fromString(QStringLiteral("v"))}}),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(open.canUseTagValue(c.value), c.usable);
    }

    // The default only clears the customized flag of an existing dictionary.
    open.setRate(10);
    // With a dictionary already present, the default only clears the flag; the copied rate of 10
    // stays.
    open.setupDefaultValue();
    EXPECT_FALSE(open.isCustomized());
    EXPECT_EQ(open.controlTagValue().toDictionary().value(CustomTag::RateKey).toReal(), 10.0);
}

TEST_F(CustomTagTest, descriptionNamesTheCustomizedValues)
{
    const auto t = boundTemplate();
    CustomTag tag(t, ControlTagScopeGlobal);
    EXPECT_TRUE(tag.description().endsWith(QStringLiteral("Not customized")));
    EXPECT_TRUE(tag.description().startsWith(QStringLiteral("Class = 'CustomTag', id = '")));
    tag.setRateEnabled(true);
    tag.setRate(90);
    // Once customized, the description lists every flag and the rate, written with six decimals.
    EXPECT_TRUE(tag.description().endsWith(
        QStringLiteral("Customized properties: languageEnabled = 0, voiceEnabled = 0, textModeEnabled = 0, "
                       "rateEnabled = 1, rate = 90.000000, volumeEnabled = 0, silenceEnabled = 0")));
}

// Badges are cached by the template's colour and symbol, so templates with the
// same badge share images; the disabled look is derived, not drawn again.
TEST_F(CustomTagTest, badgeImagesAreCachedByColourAndSymbol)
{
    // Tags are made visible and enabled at scale 125 so that tagImage draws badges.
    director->setScaleFactorType(125);
    director->setIsTagsVisible(true);
    director->setIsTagsEnabled(true);
    auto makeTemplate = [](const QString &label) {
        auto t = std::make_shared<CustomTagTemplate>();
        t->setLabel(label);
        t->setBackgroundColorIdentifier(QStringLiteral("CacheTestColour"));
        t->setImageSymbolIdentifier(QStringLiteral("Boy_ImageIdentifier"));
        return t;
    };
    customImages.customDraws.clear();
    const auto first = tagOf(makeTemplate(QStringLiteral("One")), ControlTagScopeLocalBegin);
    const auto second = tagOf(makeTemplate(QStringLiteral("Two")), ControlTagScopeLocalBegin);
    EXPECT_FALSE(first->tagImage().isNull());
    EXPECT_FALSE(second->tagImage().isNull());
    // Two templates with the same colour and symbol but different labels cause a single draw,
    // which both tags share.
    EXPECT_EQ(customImages.customDraws, QStringList{QStringLiteral("CacheTestColour/Boy_ImageIdentifier")});
    // The key holds the scale factor, scope, scale need, enabled state, colour and symbol but no
    // label, which is why the two tags share one image.
    EXPECT_EQ(CustomTag::staticTagClass().stringKeyOfImageForScaleFactor(125, 2, first->controlTagValue(), false, true),
              QStringLiteral("ScaleFactor=125_scopeType=2_needScale=0_isTagEnabled=1"
                             "_backgroundColorIdent=CacheTestColour_imageSymbolIdent=Boy_ImageIdentifier"));

    director->setIsTagsEnabled(false);
    EXPECT_FALSE(first->tagImage().isNull());
    // Disabling the tags yields the disabled look without another draw.
    EXPECT_EQ(customImages.customDraws.size(), 1);
    // A tag without a template has no badge.
    EXPECT_TRUE(tagOf(nullptr)->tagImage().isNull());
}
