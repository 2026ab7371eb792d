/*
 * Tests of ControlTag and its subclasses against the TagFixture's director, undo manager,
 * recording delegate and notification list. A value change on a tag attached to a director
 * registers a named undo step, stores the value, tells the delegate and then posts
 * ControlTag::DidChangeValueNotification with the tag's value box as sender. Undo and redo run the
 * same path again. Other tests cover the pairing of opening and closing tags onto one box, copies,
 * undoable scope changes, the director's scale, enabled and visible state, the image cache and its
 * keys, and the defaults of a bare ControlTag.
 */
#include "TagTestSupport.h"

#include "platform/foundation/Localization.h"
#include "tags/ChapterTag.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TagImageStorages.h"
#include "tags/TextModeTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

using namespace orvane;
using namespace orvane::test;
using platform::localized;

namespace {

// Adds nothing to TagFixture; it gives these tests their own suite name.
class ControlTagTest : public TagFixture {};

} // namespace

TEST_F(ControlTagTest, valueChangeRegistersUndoStoresThenTellsDelegateThenPosts)
{
    // A global rate of 180 attached to the director, so the change to 250 below goes through undo,
    // the delegate and the notification.
    auto tag = bound(std::make_shared<RateTag>(180.0, ControlTagScopeGlobal));
    // What the delegate sees when it is told: the undo step is named and the value stored.
    struct Probe : RecordingDelegate {
        // The probe reads the undo manager and the tag inside the delegate callback, so its
        // captured values show what was already done when the delegate was told.
        platform::UndoManager *undo = nullptr;
        RateTag *tag = nullptr;
        QString nameSeen;
        double rateSeen = 0;
        void tagsStateDirectorValueDidChangeForTagWithId(TagsStateDirector &d, const QString &id) override
        {
            nameSeen = undo->undoActionName();
            rateSeen = tag->rate();
            // Forwarding records "value <id>" in calls, and the observer below appends "notify" to
            // the same list, so that one list shows the order of the two.
            RecordingDelegate::tagsStateDirectorValueDidChangeForTagWithId(d, id);
        }
    } probe;
    probe.undo = &undo;
    probe.tag = tag.get();
    director->setDelegate(&probe);
    // The observer is keyed by the probe's address so that removeObserver(&probe) at the end finds
    // it again.
    platform::NotificationCenter::defaultCenter().addObserver(
        &probe, ControlTag::DidChangeValueNotification, nullptr,
        [&](const platform::Notification &) { probe.calls << QStringLiteral("notify"); });

    tag->setRate(250.0);
    // Also checks that the localized name is the one the undo manager holds while the delegate
    // runs.
    EXPECT_EQ(probe.nameSeen, localized(QStringLiteral("RateTagUndoRedoActionName")));
    EXPECT_EQ(probe.nameSeen, QStringLiteral("Change Rate"));
    EXPECT_EQ(probe.rateSeen, 250.0);
    // The delegate call comes first and the notification second, each exactly once.
    EXPECT_EQ(probe.calls, (QStringList{QStringLiteral("value ") + tag->tagId(), QStringLiteral("notify")}));
    // The fixture records the sender of each post, and the sender is the tag's value box rather
    // than the tag itself.
    EXPECT_EQ(notified, (QList<const void *>{tag->existingTagValueContainer().get()}));

    // Undo runs the same setter: the value comes back, announced again, and redo is named too.
    undo.undo();
    EXPECT_EQ(tag->rate(), 180.0);
    // Two posts: one from setRate and one from undo, which runs the same setter with 180.
    EXPECT_EQ(notificationsFor(tag), 2);
    ASSERT_TRUE(undo.canRedo());
    EXPECT_EQ(undo.redoActionName(), QStringLiteral("Change Rate"));
    undo.redo();
    EXPECT_EQ(tag->rate(), 250.0);
    // Redo posts a third time.
    EXPECT_EQ(notificationsFor(tag), 3);
    // The probe is a local, so the observer and the delegate pointer are taken off it before it
    // goes out of scope.
    platform::NotificationCenter::defaultCenter().removeObserver(&probe);
    director->setDelegate(&delegate);
}

TEST_F(ControlTagTest, settingTheCurrentValueDoesNothing)
{
    auto tag = bound(std::make_shared<RateTag>());
    // A RateTag built without arguments already holds 180, so nothing happens: no undo step, no
    // post and no delegate call.
    tag->setRate(180.0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(notified.isEmpty());
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(ControlTagTest, unboundTagsChangeSilently)
{
    // This tag is never attached to a director; the value still changes, but nothing is recorded.
    auto unbound = std::make_shared<VolumeTag>();
    unbound->setVolume(0.9);
    EXPECT_EQ(unbound->volume(), 0.9);

    // This director has the fixture delegate but no undo manager. The checks below show that the
    // change is applied, yet neither the delegate nor the notification is reached.
    auto noUndoManager = std::make_shared<TagsStateDirector>();
    noUndoManager->setDelegate(&delegate);
    auto withoutUndo = std::make_shared<LanguageTag>(QStringLiteral("en"), ControlTagScopeGlobal);
    withoutUndo->setTagsStateDirector(noUndoManager);
    withoutUndo->setLanguageCode(QStringLiteral("de"));
    EXPECT_EQ(withoutUndo->languageCode(), QStringLiteral("de"));

    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(notified.isEmpty());
    EXPECT_TRUE(delegate.calls.isEmpty());
    // The director is released when the test ends, but the fixture delegate outlives it, so the
    // link is cut here.
    noUndoManager->setDelegate(nullptr);
}

// Every class: its undo action name and which delegate operations a change calls.
TEST_F(ControlTagTest, eachClassNamesItsUndoStepAndTellsTheDelegate)
{
    // Each row has a setter call that differs from the class default. "value" and "visual" say
    // whether the delegate's value operation and visual operation are expected; "notify" is
    // expected for every row.
    struct Row {
        const char *name;
        std::shared_ptr<ControlTag> tag;
        std::function<void(ControlTag &)> change;
        const char *actionKey;
        bool value;
        bool visual;
    };
    // This voice differs from the default voice, so setVoiceIdentifier counts as a change.
    const auto otherVoice = OVVoiceIdentifier::create(QStringLiteral("espeak-ng:roa/fr"), {}, 0, QStringLiteral("French"));
    const std::vector<Row> rows{
        {"silence", std::make_shared<SilenceTag>(), [](ControlTag &t) { static_cast<SilenceTag &>(t).setSilenceTimeInterval(5); },
         "SilenceTagUndoRedoActionName", true, false},
        {"volume", std::make_shared<VolumeTag>(), [](ControlTag &t) { static_cast<VolumeTag &>(t).setVolume(0.25); },
         "VolumeTagUndoRedoActionName", true, false},
        {"rate", std::make_shared<RateTag>(), [](ControlTag &t) { static_cast<RateTag &>(t).setRate(300); },
         "RateTagUndoRedoActionName", true, false},
        {"text mode", std::make_shared<TextModeTag>(),
         [](ControlTag &t) { static_cast<TextModeTag &>(t).setCharacterByCharacterMode(true); },
         "CharacterModeTagUndoRedoActionName", true, false},
        {"voice", std::make_shared<VoiceTag>(),
         [&](ControlTag &t) { static_cast<VoiceTag &>(t).setVoiceIdentifier(otherVoice); },
         "VoiceTagUndoRedoActionName", true, true},
        {"language", std::make_shared<LanguageTag>(),
         [](ControlTag &t) { static_cast<LanguageTag &>(t).setLanguageCode(QStringLiteral("fr")); },
         "LanguageTagUndoRedoActionName", true, true},
        {"chapter", std::make_shared<ChapterTag>(),
         [](ControlTag &t) { static_cast<ChapterTag &>(t).setTitle(QStringLiteral("One")); },
         "ChapterTagUndoRedoActionName", false, false},
        {"skip text", std::make_shared<SkipTextTag>(), [](ControlTag &t) { static_cast<SkipTextTag &>(t).setSkipText(false); },
         "SkipTextTagUndoRedoActionName", true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both are cleared for each row, so each row checks only its own undo step and calls.
        delegate.calls.clear();
        undo.removeAllActions();
        // bound attaches the row's tag to the fixture director before the change; the returned
        // pointer is not needed.
        bound(row.tag);
        row.change(*row.tag);
        EXPECT_EQ(undo.undoActionName(), localized(QString::fromLatin1(row.actionKey)));
        EXPECT_NE(undo.undoActionName(), QString::fromLatin1(row.actionKey)); // the table has a text for it
        QStringList expected;
        if (row.value)
            expected << QStringLiteral("value ") + row.tag->tagId();
        if (row.visual)
            expected << QStringLiteral("visual ") + row.tag->tagId();
        expected << QStringLiteral("notify"); // posted last, the chapter's included
        EXPECT_EQ(delegate.calls, expected);
    }
}

TEST_F(ControlTagTest, bothTagsOfAPairShareOneBox)
{
    auto opening = bound(std::make_shared<RateTag>(200.0, ControlTagScopeLocalBegin));
    auto closing = bound(std::make_shared<RateTag>(180.0, ControlTagScopeLocalEnd));
    // The closing tag takes over the opening tag's box, so its own 180 is replaced by 200 and the
    // two tags now read one stored value.
    ASSERT_TRUE(closing->reuseValueFromTag(opening));
    // Sharing the box does not share the id; the id is copied by hand so that both tags name the
    // same pair.
    closing->setTagId(opening->tagId());
    EXPECT_EQ(closing->existingTagValueContainer(), opening->existingTagValueContainer());
    EXPECT_EQ(closing->rate(), 200.0);

    int heardThroughClosing = 0;
    // The observer is added through the closing tag, yet it hears changes made through the opening
    // tag, because both tags use the same box.
    closing->addControlTagValueObserver(this, [&](const platform::Notification &) { ++heardThroughClosing; });
    opening->setRate(120.0);
    EXPECT_EQ(closing->rate(), 120.0);
    EXPECT_EQ(heardThroughClosing, 1);
    // Removal is keyed by the observer pointer, so the second change below is not counted.
    closing->removeControlTagValueObserver(this);
    opening->setRate(130.0);
    EXPECT_EQ(heardThroughClosing, 1);
    // Opening and closing tags of one pair are not equal: their scopes differ.
    EXPECT_FALSE(opening->isEqualToControlTag(*closing));
}

TEST_F(ControlTagTest, pairingRefusesBrokenRequests)
{
    auto opening = std::make_shared<RateTag>(200.0, ControlTagScopeLocalBegin);
    auto otherOpening = std::make_shared<RateTag>(100.0, ControlTagScopeLocalBegin);
    auto volumeClosing = std::make_shared<VolumeTag>(0.3, ControlTagScopeLocalEnd);
    auto global = std::make_shared<RateTag>(150.0, ControlTagScopeGlobal);
    const auto box = opening->existingTagValueContainer();
    // Each request is refused: a null tag, a second opening tag, a tag of another class, and a
    // global tag.
    EXPECT_FALSE(opening->reuseValueFromTag(nullptr));
    EXPECT_FALSE(opening->reuseValueFromTag(otherOpening));
    EXPECT_FALSE(opening->reuseValueFromTag(volumeClosing));
    EXPECT_FALSE(opening->reuseValueFromTag(global));
    // A refused request changes nothing: the opening tag keeps its own box and its value of 200.
    EXPECT_EQ(opening->existingTagValueContainer(), box);
    EXPECT_EQ(opening->rate(), 200.0);
}

TEST_F(ControlTagTest, copiesKeepScopeAndIdButHaveTheirOwnBox)
{
    auto opening = bound(std::make_shared<LanguageTag>(QStringLiteral("de"), ControlTagScopeLocalBegin));
    auto closing = bound(std::make_shared<LanguageTag>(QStringLiteral("xx"), ControlTagScopeLocalEnd));
    // After this call the closing tag reads "de", even though it was built with "xx".
    closing->reuseValueFromTag(opening);
    closing->setTagId(opening->tagId());

    // copy() keeps the scope and the tag id, but the copy is not attached to any director, and
    // each copy gets a box of its own.
    auto openingCopy = std::dynamic_pointer_cast<LanguageTag>(opening->copy());
    auto closingCopy = std::dynamic_pointer_cast<LanguageTag>(closing->copy());
    ASSERT_TRUE(openingCopy && closingCopy);
    EXPECT_EQ(openingCopy->scopeType(), ControlTagScopeLocalBegin);
    EXPECT_EQ(closingCopy->tagId(), opening->tagId());
    EXPECT_EQ(openingCopy->tagsStateDirector(), nullptr);
    EXPECT_NE(openingCopy->existingTagValueContainer(), opening->existingTagValueContainer());
    EXPECT_NE(openingCopy->existingTagValueContainer(), closingCopy->existingTagValueContainer());
    // The language value is held as a string under the archive class name NSMutableString.
    EXPECT_EQ(openingCopy->controlTagValue().className(), QStringLiteral("NSMutableString"));

    // The copy's box is separate, so its change reaches neither original nor the other copy.
    openingCopy->setLanguageCode(QStringLiteral("fr"));
    EXPECT_EQ(opening->languageCode(), QStringLiteral("de"));
    EXPECT_EQ(closing->languageCode(), QStringLiteral("de"));
    EXPECT_EQ(closingCopy->languageCode(), QStringLiteral("de"));
}

TEST_F(ControlTagTest, scopeChangeIsUndoableWithoutAnnouncement)
{
    auto tag = bound(std::make_shared<VolumeTag>(0.4, ControlTagScopeGlobal));
    // Setting the current scope again registers no undo step.
    tag->setScopeTypeWithUndoInvocation(ControlTagScopeGlobal);
    EXPECT_FALSE(undo.canUndo());
    tag->setScopeTypeWithUndoInvocation(ControlTagScopeLocalBegin);
    EXPECT_EQ(tag->scopeType(), ControlTagScopeLocalBegin);
    EXPECT_EQ(undo.undoActionName(), localized(QStringLiteral("ControlTagScopeUndoRedoActionName")));
    // The scope change is undoable, yet it calls neither the delegate nor the notification
    // observers.
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_TRUE(notified.isEmpty());
    undo.undo();
    EXPECT_EQ(tag->scopeType(), ControlTagScopeGlobal);
}

TEST_F(ControlTagTest, undoStepsOfADeadTagAreDropped)
{
    {
        auto tag = bound(std::make_shared<RateTag>());
        tag->setRate(200.0);
        EXPECT_TRUE(undo.canUndo());
    }
    // Leaving the block releases the tag, and its undo steps go with it, so undo cannot reach a
    // destroyed tag.
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(ControlTagTest, directorScaleEnabledStateAndVisibility)
{
    TagsStateDirector fresh;
    // A new director starts disabled and hidden, with scale 0.
    EXPECT_FALSE(fresh.isTagsEnabled());
    EXPECT_FALSE(fresh.isTagsVisible());
    EXPECT_EQ(fresh.scaleFactorType(), 0u);
    fresh.setScaleFactorType(0); // the stored value again: nothing, not even the fallback
    EXPECT_EQ(fresh.scaleFactorType(), 0u);
    // 130 and 801 are refused and replaced by 125, while 25, 100, 300 and 800 are kept as given.
    for (auto [in, out] : std::vector<std::pair<uint64_t, uint64_t>>{{130, 125}, {300, 300}, {25, 25}, {800, 800},
                                                                     {801, 125}, {100, 100}}) {
        fresh.setScaleFactorType(in);
        EXPECT_EQ(fresh.scaleFactorType(), out) << in;
    }

    fresh.setDelegate(&delegate);
    fresh.setIsTagsEnabled(false); // unchanged, still told
    fresh.setIsTagsEnabled(true);
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("enabled"), QStringLiteral("enabled")}));
    fresh.setDelegate(nullptr);

    {
        // The director holds its undo manager weakly. Once the manager is destroyed, undoManager()
        // returns null instead of a dangling pointer.
        platform::UndoManager shortLived;
        fresh.setUndoManager(&shortLived);
        EXPECT_EQ(fresh.undoManager(), &shortLived);
    }
    EXPECT_EQ(fresh.undoManager(), nullptr); // weak
}

TEST_F(ControlTagTest, imagesFollowVisibilityAndTheDisabledLookIsCached)
{
    // Scale 75 is used by no other test: the caches live as long as the process.
    director->setScaleFactorType(75);
    // A closing text-mode tag in character-by-character mode.
    auto tag = std::make_shared<TextModeTag>(true, ControlTagScopeLocalEnd);
    EXPECT_TRUE(tag->tagImage().isNull()); // no director
    bound(tag);
    EXPECT_TRUE(tag->tagImage().isNull()); // tags hidden

    director->setIsTagsVisible(true);
    director->setIsTagsEnabled(false);
    TagImageStorages *storages = TextModeTag::staticTagClass().imageStorages();
    const int drawsBefore = images.draws;
    // The disabled look is made from the enabled image, which is why only one draw is counted.
    const QImage disabled = tag->tagImage();
    ASSERT_FALSE(disabled.isNull());
    EXPECT_EQ(images.draws, drawsBefore + 1); // the enabled image, drawn once
    const QString disabledKey =
        TextModeTag::staticTagClass().stringKeyOfImageForScaleFactor(75, 3, tag->controlTagValue(), false, false);
    EXPECT_EQ(disabledKey, QStringLiteral("ScaleFactor=75_scopeType=3_needScale=0_isTagEnabled=0"));
    EXPECT_FALSE(storages->image(5, disabledKey).isNull());     // the closing tag's disabled storage
    EXPECT_FALSE(storages->image(4, QStringLiteral("ScaleFactor=75_scopeType=3_needScale=0_isTagEnabled=1")).isNull());
    // The disabled image has 30 % alpha: 255 × 0.3 = 76.5, which qRound turns into 77.
    EXPECT_EQ(qAlpha(disabled.pixel(3, 3)), qRound(255 * 0.3)); // 30 % of an opaque image

    // A second request for the same look is served from the cache, so the draw count stays where
    // it was.
    EXPECT_EQ(tag->tagImage(), disabled); // served from the cache
    EXPECT_EQ(images.draws, drawsBefore + 1);

    director->setIsTagsEnabled(true);
    // updateImage puts the current look into the attachment cell. Once enabled, the pixel is fully
    // opaque.
    tag->updateImage();
    EXPECT_EQ(qAlpha(tag->attachmentCell()->image().pixel(3, 3)), 255);
    director->setIsTagsVisible(false);
    tag->updateImage();
    // Once tags are hidden, updateImage leaves the cell without an image.
    EXPECT_TRUE(tag->attachmentCell()->image().isNull());
}

TEST_F(ControlTagTest, voiceAndLanguageImageKeysCarryTheirValue)
{
    const auto &voiceClass = VoiceTag::staticTagClass();
    const auto &languageClass = LanguageTag::staticTagClass();
    const auto key = [](const ControlTagClass &cls, const TagValue &value) {
        // Scope 1, no scaling, enabled; only the value part of the key varies between the calls
        // below.
        return cls.stringKeyOfImageForScaleFactor(125, 1, value, false, true);
    };
    // A voice key ends with the voice's description.
    EXPECT_EQ(key(voiceClass, OVVoiceIdentifier::toArchiveValue(voices.defaultVoice)),
              QStringLiteral("ScaleFactor=125_scopeType=1_needScale=0_isTagEnabled=1_voiceID=")
                  + voices.defaultVoice->description());
    EXPECT_EQ(key(languageClass, TagValue::fromString(QStringLiteral("en"))),
              QStringLiteral("ScaleFactor=125_scopeType=1_needScale=0_isTagEnabled=1_languageCode=en_countryCode=US"));
    EXPECT_EQ(key(languageClass, TagValue::fromString(QStringLiteral("qq"))),
              QStringLiteral("ScaleFactor=125_scopeType=1_needScale=0_isTagEnabled=1_languageCode=qq_countryCode="));
}

TEST_F(ControlTagTest, notEditableAfterInsertionAndBaseHooks)
{
    EXPECT_EQ(ControlTag::controlTagsNotEditableAfterInsertion(),
              (QStringList{QStringLiteral("ChapterTag"), QStringLiteral("LanguageTag"), QStringLiteral("VoiceTag"),
                           QStringLiteral("CustomTag")}));
    ControlTag bare;
    EXPECT_EQ(bare.scopeType(), ControlTagScopeNone);
    // Each new tag gets a fresh 36-character upper-case identifier, so two bare tags never share
    // an id.
    EXPECT_EQ(bare.tagId().size(), 36);
    EXPECT_EQ(bare.tagId(), bare.tagId().toUpper());
    EXPECT_NE(bare.tagId(), ControlTag().tagId());
    // A bare tag has no box until one is set.
    EXPECT_EQ(bare.existingTagValueContainer(), nullptr);
    EXPECT_TRUE(bare.controlTagValue().isNull()); // reading creates no box
    EXPECT_EQ(bare.existingTagValueContainer(), nullptr);
    EXPECT_FALSE(bare.canUseTagValue(TagValue()));
    EXPECT_TRUE(bare.axDescription().isNull());
    EXPECT_EQ(bare.editingViewController(), nullptr);
    // The description is built from the class name, the tag id and a scope label.
    EXPECT_EQ(bare.description(), QStringLiteral("Class = 'ControlTag', id = '%1', ScopeType = 'LocalEnd'").arg(bare.tagId()));
}
