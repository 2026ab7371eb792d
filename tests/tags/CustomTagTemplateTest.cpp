/*
 * Tests CustomTagTemplate using the fixture's undo manager, delegate recorder, notification log
 * and fake image drawer. A template with no director, or with a director lacking an undo manager,
 * changes silently. A template from boundTemplate() records one undo step, at most one delegate
 * call and one notification for each real change. Further tests cover the defaults, equality that
 * skips switched-off values, detached copies, the keyed-archive round trip and its decoding rules,
 * badge image caching, and the integer drag reference that resolves only to a live template.
 */
#include "CustomTagTestSupport.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Localization.h"
#include "tags/RateTag.h"

#include <functional>

using namespace orvane;
using namespace orvane::test;
using platform::ArchiveValue;
using platform::localized;

namespace {

// Adds nothing to the fixture; it only gives these tests their own suite name.
class CustomTagTemplateTest : public CustomTagFixture {};

// Archives the template with the keyed archiver and unarchives it with TagEntity as the only
// allowed class. The coding class is registered on every call so that any test can use this helper
// first.
std::shared_ptr<CustomTagTemplate> roundTrip(const std::shared_ptr<CustomTagTemplate> &tagTemplate)
{
    CustomTagTemplate::registerCodingClass();
    const QByteArray data = platform::KeyedArchiver::archivedData(ArchiveValue::fromObject(tagTemplate));
    // An empty archive means encoding failed, so the failure is reported here rather than blamed
    // on decoding.
    EXPECT_FALSE(data.isEmpty());
    // The allowed-class list names only the base class; the decoded object is then narrowed to
    // CustomTagTemplate.
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses({TagEntity::ClassName}, data)
        .objectAs<CustomTagTemplate>();
}

// These are short names for the three notifications used in the case table below. Label changes
// post Label, colour and symbol changes post Visual, and speech settings post Properties.
const QString Properties = CustomTagTemplate::DidChangePropertiesNotification;
const QString Visual = CustomTagTemplate::DidChangeVisualPropertiesNotification;
const QString Label = CustomTagTemplate::DidChangeLabelNotification;

} // namespace

// Pins the defaults: rate 180, volume 0.5, silence 1000, character mode on, all six enable flags
// off, no identifiers, label, voice or director, CustomTag as the control class, and no saving of
// the panel image. Later tests rely on 180 being the template rate.
TEST_F(CustomTagTemplateTest, newTemplateHasTheDocumentedDefaults)
{
    const auto t = std::make_shared<CustomTagTemplate>();
    EXPECT_EQ(t->rate(), 180.0);
    EXPECT_EQ(t->volume(), 0.5);
    EXPECT_EQ(t->silence(), 1000u);
    EXPECT_TRUE(t->isCharacterByCharacterMode());
    // The six flags are or-ed so that one expectation covers them all; a failure does not say
    // which flag was on.
    EXPECT_FALSE(t->isLanguageEnabled() || t->isVoiceEnabled() || t->isTextModeEnabled() || t->isRateEnabled()
                 || t->isVolumeEnabled() || t->isSilenceEnabled());
    EXPECT_TRUE(t->backgroundColorIdentifier().isNull());
    EXPECT_TRUE(t->imageSymbolIdentifier().isNull());
    EXPECT_TRUE(t->languageCode().isNull());
    EXPECT_EQ(t->voiceIdentifier(), nullptr);
    EXPECT_TRUE(t->label().isNull());
    EXPECT_EQ(t->tagsStateDirector(), nullptr);
    EXPECT_EQ(t->controlTagClass(), &CustomTag::staticTagClass());
    EXPECT_FALSE(t->shouldSavePanelImage());
}

// A template that was never bound, and one bound to a director without an undo manager, only store
// the new value.
TEST_F(CustomTagTemplateTest, detachedTemplateChangesSilently)
{
    const auto t = std::make_shared<CustomTagTemplate>();
    t->setRate(200);
    t->setLabel(QStringLiteral("Fast"));
    t->setBackgroundColorIdentifier(QStringLiteral("Red"));
    EXPECT_EQ(t->rate(), 200.0);
    EXPECT_EQ(t->label(), QStringLiteral("Fast"));
    // The fixture's recorders stay empty because this template reports to no director.
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_TRUE(templateNotifications.isEmpty());

    // A director without an undo manager is no better: nothing is announced.
    auto bare = std::make_shared<TagsStateDirector>();
    // The delegate is attached so that any call would be recorded. It is detached at the end, so
    // the director that t still holds keeps no pointer to the fixture's recorder.
    bare->setDelegate(&delegate);
    t->setTagsStateDirector(bare);
    t->setVolume(0.75);
    EXPECT_EQ(t->volume(), 0.75);
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_TRUE(templateNotifications.isEmpty());
    bare->setDelegate(nullptr);
}

// Every setter of a bound template: one undo step under its action name, the
// delegate call of its kind, one notification; undo restores and announces again.
TEST_F(CustomTagTemplateTest, boundChangesAreUndoableAndAnnounced)
{
    // The voice case captures this identifier, so its setter receives a non-null voice that
    // differs from what the bound template held.
    const auto voice = OVVoiceIdentifier::create(QStringLiteral("espeak-ng:gmw/en-GB"), {}, 0, {});
    // Each row gives a setter and a reader that wraps the value in a QVariant for comparison. It
    // also gives the key of the expected undo action name, the expected delegate call (empty for
    // none) and the expected notification name.
    struct Case {
        const char *name;
        std::function<void(CustomTagTemplate &)> change;
        std::function<QVariant(const CustomTagTemplate &)> read;
        QString actionKey;
        QString delegateCall; // empty: none
        QString notification;
    };
    // The label and all speech settings share this action key; colour and symbol each have their
    // own.
    const QString propertyKey = QStringLiteral("CustomTagPropertyUndoRedoActionName");
    const Case cases[] = {
        {"label", [](auto &t) { t.setLabel(QStringLiteral("Other")); }, [](auto &t) { return QVariant(t.label()); },
         propertyKey, {}, Label},
        {"colour", [](auto &t) { t.setBackgroundColorIdentifier(QStringLiteral("Red")); },
         [](auto &t) { return QVariant(t.backgroundColorIdentifier()); },
         QStringLiteral("CustomTagBackgroundColorUndoRedoActionName"), QStringLiteral("template visual"), Visual},
        {"symbol", [](auto &t) { t.setImageSymbolIdentifier(QStringLiteral("Info_ImageIdentifier")); },
         [](auto &t) { return QVariant(t.imageSymbolIdentifier()); },
         QStringLiteral("CustomTagImageSymbolUndoRedoActionName"), QStringLiteral("template visual"), Visual},
        {"rate", [](auto &t) { t.setRate(200); }, [](auto &t) { return QVariant(t.rate()); }, propertyKey,
         QStringLiteral("template value"), Properties},
        {"language code", [](auto &t) { t.setLanguageCode(QStringLiteral("de")); },
         [](auto &t) { return QVariant(t.languageCode()); }, propertyKey, QStringLiteral("template value"), Properties},
        {"voice", [voice](auto &t) { t.setVoiceIdentifier(voice); },
         [](auto &t) { return QVariant::fromValue(t.voiceIdentifier()); }, propertyKey,
         QStringLiteral("template value"), Properties},
        {"silence flag", [](auto &t) { t.setSilenceEnabled(true); },
         [](auto &t) { return QVariant(t.isSilenceEnabled()); }, propertyKey, QStringLiteral("template value"),
         Properties},
        {"character mode", [](auto &t) { t.setCharacterByCharacterMode(false); },
         [](auto &t) { return QVariant(t.isCharacterByCharacterMode()); }, propertyKey,
         QStringLiteral("template value"), Properties},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty recorders and a fresh bound template, so the counts below
        // belong to that case alone.
        undo.removeAllActions();
        delegate.calls.clear();
        templateNotifications.clear();
        const auto t = boundTemplate();
        // The value is read before the change so that undo can be checked against it.
        const QVariant before = c.read(*t);

        c.change(*t);
        const QVariant after = c.read(*t);
        // Every row sets a value different from the bound template's. A row that repeated the
        // stored value would record nothing and fail at the next assertion.
        EXPECT_NE(after, before);
        ASSERT_TRUE(undo.canUndo());
        EXPECT_EQ(undo.undoActionName(), localized(c.actionKey));
        EXPECT_NE(undo.undoActionName(), c.actionKey); // the string table has a text for it
        // The label row expects no delegate call; every other row expects exactly one.
        EXPECT_EQ(delegate.calls, c.delegateCall.isEmpty() ? QStringList() : QStringList{c.delegateCall});
        // The entry is built from the name and this template, so the single notification must come
        // from this template.
        EXPECT_EQ(templateNotifications, QStringList{notificationEntry(c.notification, t.get())});

        undo.undo();
        EXPECT_EQ(c.read(*t), before);
        // Undo posts a second notification. The redo name shows that undo registered its own
        // inverse step under the same action name.
        EXPECT_EQ(templateNotifications.size(), 2);
        EXPECT_EQ(undo.redoActionName(), localized(c.actionKey));
        undo.redo();
        EXPECT_EQ(c.read(*t), after);
        // Only one step was recorded, so after redo nothing is left to redo.
        EXPECT_FALSE(undo.canRedo());
    }
}

// Rate 180, label "Slow" and colour "Blue" are what boundTemplate() already holds, as the empty
// recorders show. Setting them again records no step and posts nothing.
TEST_F(CustomTagTemplateTest, settingTheStoredValueAgainDoesNothing)
{
    const auto t = boundTemplate();
    const auto voice = OVVoiceIdentifier::create(QStringLiteral("v"), {}, 0, {});
    t->setVoiceIdentifier(voice);
    // The voice was set only to give the template a stored voice; its step and notification are
    // cleared so that only the repeated settings are checked.
    undo.removeAllActions();
    templateNotifications.clear();

    t->setRate(180);
    t->setLabel(QStringLiteral("Slow"));
    t->setBackgroundColorIdentifier(QStringLiteral("Blue"));
    t->setVoiceIdentifier(voice);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(templateNotifications.isEmpty());

    // Voices compare by identity: an equal but distinct identifier is a change.
    t->setVoiceIdentifier(OVVoiceIdentifier::create(QStringLiteral("v"), {}, 0, {}));
    // Content does not matter here: a second identifier with the same content still records a
    // step.
    EXPECT_TRUE(undo.canUndo());
    // An empty label is not "no label".
    undo.removeAllActions();
    // A fresh template has a null label, so an empty but non-null string counts as a change.
    auto unlabelled = std::make_shared<CustomTagTemplate>();
    unlabelled->setTagsStateDirector(director);
    unlabelled->setLabel(QStringLiteral(""));
    EXPECT_TRUE(undo.canUndo());
    // The stored label is empty rather than null.
    EXPECT_FALSE(unlabelled->label().isNull());
}

TEST_F(CustomTagTemplateTest, badgeChangesDropThePanelAndDragImages)
{
    const auto t = boundTemplate();
    t->setDragImageSize(100);
    // Reading the panel image twice draws only once. The fake records a single draw named
    // colour/symbol, so the second read comes from the cache.
    EXPECT_FALSE(t->panelImage().isNull());
    EXPECT_FALSE(t->panelImage().isNull());
    EXPECT_EQ(customImages.customDraws, QStringList{QStringLiteral("Blue/Heart_ImageIdentifier")});
    t->dragImage();
    // The draw count after the drag image is read is the baseline for the rate check.
    const int drawsWithDrag = int(customImages.customDraws.size());

    t->setRate(300); // speech settings do not touch the badge
    t->panelImage();
    // No new draw: the cached panel image survives a speech-setting change.
    EXPECT_EQ(customImages.customDraws.size(), drawsWithDrag);

    t->setBackgroundColorIdentifier(QStringLiteral("Green"));
    t->panelImage();
    // The colour change dropped the cached panel image, which is redrawn with the new colour.
    EXPECT_EQ(customImages.customDraws.last(), QStringLiteral("Green/Heart_ImageIdentifier"));
    const int afterColour = int(customImages.customDraws.size());
    t->dragImage();
    // The drag image was dropped as well, so reading it draws again.
    EXPECT_GT(customImages.customDraws.size(), afterColour);

    // The panel image is derived: setting one is ignored.
    t->setPanelImage(FakeTagImages::badge(qRgb(1, 2, 3)));
    // The first pixel still matches the fake drawer's badge colour, not the colour passed to
    // setPanelImage.
    EXPECT_EQ(t->panelImage().pixel(0, 0), FakeTagImages::badge(qRgb(10, 20, 30)).pixel(0, 0));
}

TEST_F(CustomTagTemplateTest, equalityComparesOnlyWhatIsSwitchedOn)
{
    // make builds a template with a label, colour, symbol, and volume switched on at 0.25, then
    // applies one change. base is make with no change.
    auto make = [](const std::function<void(CustomTagTemplate &)> &change) {
        auto t = std::make_shared<CustomTagTemplate>();
        t->setLabel(QStringLiteral("L"));
        t->setBackgroundColorIdentifier(QStringLiteral("Blue"));
        t->setImageSymbolIdentifier(QStringLiteral("A_ImageIdentifier"));
        t->setVolumeEnabled(true);
        t->setVolume(0.25);
        change(*t);
        return t;
    };
    const auto base = make([](auto &) {});
    struct Case {
        const char *name;
        std::function<void(CustomTagTemplate &)> change;
        bool equal;
    };
    const Case cases[] = {
        {"identical", [](auto &) {}, true},
        {"rate differs while off", [](auto &t) { t.setRate(90); }, true},
        {"language code differs while off", [](auto &t) { t.setLanguageCode(QStringLiteral("fr")); }, true},
        {"volume 0.75 while on", [](auto &t) { t.setVolume(0.75); }, false},
        {"volume within float epsilon", [](auto &t) { t.setVolume(0.25 + 1e-8); }, true},
        {"label differs", [](auto &t) { t.setLabel(QStringLiteral("M")); }, false},
        {"text mode on", [](auto &t) { t.setTextModeEnabled(true); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base->isEqualToTemplate(make(c.change).get()), c.equal);
    }
    // An absent colour equals nothing, not even another absent one.
    auto plain1 = std::make_shared<CustomTagTemplate>();
    auto plain2 = std::make_shared<CustomTagTemplate>();
    plain1->setLabel(QStringLiteral("X"));
    plain2->setLabel(QStringLiteral("X"));
    // These templates carry the same label and neither has a colour, yet they compare unequal.
    // This is why make sets a colour for every row.
    EXPECT_FALSE(plain1->isEqualToTemplate(plain2.get()));
    // A plain palette entry is never equal to a template.
    TagEntity entry;
    EXPECT_FALSE(base->isEqualToTemplate(&entry));
}

TEST_F(CustomTagTemplateTest, tagValueIsANewDictionaryHoldingTheTemplate)
{
    const auto t = std::make_shared<CustomTagTemplate>();
    // tagValue is built anew on each call; the two results compare equal by content.
    const TagValue a = t->tagValue();
    const TagValue b = t->tagValue();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.className(), QStringLiteral("NSMutableDictionary"));
    EXPECT_EQ(a.toDictionary().size(), 1);
    // The dictionary's only entry, under TagTemplateKey, holds this same template object.
    EXPECT_EQ(a.toDictionary().value(CustomTag::TagTemplateKey).objectAs<CustomTagTemplate>(), t);
}

TEST_F(CustomTagTemplateTest, copyIsDetachedAndEqual)
{
    const auto t = boundTemplate();
    t->setLanguageEnabled(true);
    t->setLanguageCode(QStringLiteral("de"));
    t->setSilence(250);
    t->setTextModeEnabled(true);
    t->setCharacterByCharacterMode(false);
    // The source is bound and has several non-default values, so the copy's missing director and
    // kept values can both be checked.
    const auto copy = t->copyTemplate();
    EXPECT_NE(copy, t);
    EXPECT_EQ(copy->tagsStateDirector(), nullptr);
    EXPECT_TRUE(copy->isEqualToTemplate(t.get()));
    EXPECT_EQ(copy->silence(), 250u);
    EXPECT_FALSE(copy->isCharacterByCharacterMode());
    EXPECT_EQ(copy->controlTagClass(), &CustomTag::staticTagClass());
    // The copy's tagValue refers to the copy itself, not to the template it was made from.
    EXPECT_EQ(copy->tagValue().toDictionary().value(CustomTag::TagTemplateKey).objectAs<CustomTagTemplate>(), copy);
    undo.removeAllActions();
    // The copy records no undo step, and the original keeps rate 180, so the two share no state.
    copy->setRate(99);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(t->rate(), 180.0);
}

TEST_F(CustomTagTemplateTest, codedFormRoundTripsWithItsRules)
{
    const auto voice = OVVoiceIdentifier::create(QStringLiteral("espeak-ng:roa/fr"), {}, 0, QStringLiteral("French"));
    auto t = std::make_shared<CustomTagTemplate>();
    t->setLabel(QStringLiteral("French"));
    t->setBackgroundColorIdentifier(QStringLiteral("Blue"));
    t->setImageSymbolIdentifier(QStringLiteral("Heart_ImageIdentifier"));
    t->setDragImageSize(100);
    t->setLanguageEnabled(true);
    t->setLanguageCode(QStringLiteral("fr"));
    t->setVoiceEnabled(true);
    t->setVoiceIdentifier(voice);
    t->setRateEnabled(true);
    t->setRate(212.5);
    t->setVolume(0.33);
    t->setSilence(42);
    // The template is bound before archiving, but the read template has no director, so the
    // director is not written.
    t->setTagsStateDirector(director);

    const auto read = roundTrip(t);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, t);
    EXPECT_TRUE(read->isEqualToTemplate(t.get()));
    EXPECT_EQ(read->tagsStateDirector(), nullptr);
    EXPECT_EQ(read->dragImageSize(), 100u);
    EXPECT_EQ(read->controlTagClass(), &CustomTag::staticTagClass());
    EXPECT_TRUE(OVVoiceIdentifier::equal(read->voiceIdentifier(), voice));
    EXPECT_EQ(read->rate(), 212.5);
    // 0.33 stored as a float reads back as float(0.33) widened to double, which is the long
    // literal; comparing with 0.33 would fail.
    EXPECT_EQ(read->volume(), 0.33000001311302185); // kept in single precision
    EXPECT_EQ(read->silence(), 42u);
    // The value that referred back to the template is derived, and holds the read template.
    EXPECT_EQ(read->tagValue().toDictionary().value(CustomTag::TagTemplateKey).objectAs<CustomTagTemplate>(), read);

    // With their flags off, the language code and the voice are not written, and
    // the character mode reads back on whatever it held.
    t->setLanguageEnabled(false);
    t->setVoiceEnabled(false);
    t->setTextModeEnabled(false);
    t->setCharacterByCharacterMode(false);
    // Only flags changed since the first trip, so the null code and voice below come from the
    // encoder skipping values whose flags are off.
    const auto off = roundTrip(t);
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(off->languageCode().isNull());
    EXPECT_EQ(off->voiceIdentifier(), nullptr);
    EXPECT_TRUE(off->isCharacterByCharacterMode());
}

// Decoding sets up a tagValue that refers back to the read template. This checks that the back
// reference does not keep the template alive after its last outside shared_ptr is gone.
TEST_F(CustomTagTemplateTest, decodedTemplateDoesNotOwnItself)
{
    const auto t = boundTemplate();
    std::weak_ptr<CustomTagTemplate> weak;
    {
        const auto read = roundTrip(t);
        ASSERT_NE(read, nullptr);
        // The inner scope ends the test's only strong reference to the read template.
        weak = read;
    }
    EXPECT_TRUE(weak.expired());
}

TEST_F(CustomTagTemplateTest, decodingRefusesATemplateOfAnotherTagClass)
{
    const auto t = boundTemplate();
    // Archived with RateTag as its control class, the template is refused when decoded, and the
    // helper returns null.
    t->setControlTagClass(&RateTag::staticTagClass());
    EXPECT_EQ(roundTrip(t), nullptr);
}

TEST_F(CustomTagTemplateTest, dragFormReferencesTheLiveTemplateOnly)
{
    auto t = boundTemplate();
    // Any type other than the private drag type yields empty data.
    EXPECT_TRUE(t->pasteboardPropertyListForType(QStringLiteral("public.utf8-plain-text")).isEmpty());

    const QByteArray data = t->pasteboardPropertyListForType(TagEntity::PrivateDragType);
    const auto payload = TagEntity::dragPayload(data);
    ASSERT_TRUE(payload);
    const ArchiveValue reference = payload->value(CustomTagTemplate::TemplateReferenceKey);
    ASSERT_EQ(reference.type(), ArchiveValue::Type::Integer);
    // The payload carries an integer reference that resolves back to this same live template.
    EXPECT_EQ(CustomTagTemplate::liveTemplateOfDragPayload(*payload), t);
    // The number is not the object's address.
    EXPECT_NE(quintptr(reference.toInteger()), quintptr(t.get()));
    // The same template hands out the same reference; another gets its own.
    EXPECT_EQ(t->templateReference(), reference.toInteger());
    const auto other = boundTemplate(QStringLiteral("Other"));
    EXPECT_NE(other->templateReference(), t->templateReference());

    // The archived entry is still there for readers that cannot resolve the reference.
    const auto entry = std::dynamic_pointer_cast<CustomTagTemplate>(TagEntity::entryOfDragPayload(*payload));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry, t);
    EXPECT_TRUE(entry->isEqualToTemplate(t.get()));

    // Forged or foreign numbers, and numbers of another type, resolve to nothing.
    for (const ArchiveValue &forged : {ArchiveValue::fromInteger(reference.toInteger() + 1),
                                       ArchiveValue::fromInteger(qint64(quintptr(t.get()))),
                                       ArchiveValue::fromInteger(-reference.toInteger()), ArchiveValue::fromInteger(0),
                                       ArchiveValue::fromReal(double(reference.toInteger())),
                                       ArchiveValue::fromString(QString::number(reference.toInteger()))}) {
        // Each forged value goes into a fresh copy of the payload, so no attempt sees another's
        // change.
        auto altered = *payload;
        altered.insert(CustomTagTemplate::TemplateReferenceKey, forged);
        EXPECT_EQ(CustomTagTemplate::liveTemplateOfDragPayload(altered), nullptr);
    }

    // Once the template is gone its reference is stale.
    const qint64 stale = reference.toInteger();
    // Resetting t makes both lookups fail, so the reference lookup does not keep the template
    // alive.
    t.reset();
    EXPECT_EQ(CustomTagTemplate::liveTemplateForReference(stale), nullptr);
    EXPECT_EQ(CustomTagTemplate::liveTemplateOfDragPayload(*payload), nullptr);
}
