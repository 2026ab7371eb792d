/*
 * Test doubles and helpers for tag-aware text view tests: fixed-colour badge images, a delegate
 * that behaves like the document window's, an editor bundle and tag builders. The fixture installs
 * the badge images as the shared provider and registers the built-in tag classes before each test.
 * An Editor wires one Document to one TagsTextView and its EditorDelegate. When the view deletes
 * characters, the delegate's will/should/did callbacks collect the ids of local tags in the
 * deleted ranges and then remove their surviving partners.
 */
#include "WindowTestSupport.h"

#include "platform/foundation/UndoManager.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTagTemplate.h"
#include "tags/RateTag.h"
#include "tags/TagEntity.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsStateDirector.h"

#include <QHash>
#include <QPainter>

namespace orvane::test {

using platform::AttributedString;
using platform::Range;

// Images -----------------------------------------------------------------------------------

QColor BadgeTagImages::colorFor(const QString &name)
{
    // The hue is the name's hash modulo 360, so it always falls in 0–359; a hash of 725, for
    // example, gives hue 5. Saturation and value stay fixed, so equal names always share a colour.
    return QColor::fromHsv(int(qHash(name) % 360), 200, 200);
}

QImage BadgeTagImages::baseImageNamed(const QString &name) const
{
    // Every pixel gets the one opaque colour, so a badge differs from another only in hue.
    QImage image(28, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(colorFor(name));
    return image;
}

// Scale and flags are ignored. The copy detaches the result, so changes to the returned image
// never reach the caller's artwork.
QImage BadgeTagImages::contolTagImageForPDFImage(const QImage &artwork, uint64_t, bool, bool) const
{
    return artwork.copy();
}

// Every language code gets the same badge, coloured from the name "language".
QImage BadgeTagImages::languageTagImageForLanguageCode(const QString &, uint64_t, uint64_t, bool, bool) const
{
    return baseImageNamed(QStringLiteral("language"));
}

QImage BadgeTagImages::voiceTagImageForVoiceIdentifier(const OVVoiceIdentifierPtr &, uint64_t, uint64_t, bool,
                                                       bool) const
{
    return baseImageNamed(QStringLiteral("voice"));
}

// Delegate ------------------------------------------------------------------------------------

void EditorDelegate::tagsTextViewNeedsToAddControlTagEntity(TagsTextView &view, const std::shared_ptr<TagEntity> &entity)
{
    // The entity is recorded before insertion so tests can check what the view asked for.
    addedEntities << entity;
    // Needs `container` set, as the Editor constructor does; otherwise the director lookup
    // dereferences null.
    const std::shared_ptr<ControlTag> tag = entity->controlTagClass()->create();
    tag->setControlTagValue(entity->tagValue());
    tag->setTagsStateDirector(container->tagsStateDirector());
    view.replaceCharacters(view.selectedRange(), AttributedString::withAttachment(tag));
}

void EditorDelegate::tagsTextViewWillDeleteCharacters(TagsTextView &)
{
    // Clearing here drops ids left over from an earlier deletion.
    log << QStringLiteral("will delete");
    m_collecting = true;
    m_deletedIds.clear();
}

void EditorDelegate::tagsTextViewDidDeleteCharacters(TagsTextView &view)
{
    log << QStringLiteral("did delete");
    // Collection stops before the partners are removed, so the removals below do not add ids of
    // their own.
    m_collecting = false;
    const platform::IndexSet partners = TagsAnalysis::locationsOfTagsWithIDs(view.textStorage()->attributedString(),
                                                                            m_deletedIds);
    m_deletedIds.clear();
    const std::vector<uint64_t> locations = partners.indexes();
    // Removal goes from the last location to the first so that earlier locations stay valid; with
    // partners at 2 and 7, 7 is removed first and 2 still points at its tag.
    for (auto it = locations.rbegin(); it != locations.rend(); ++it)
        view.replaceCharacters(Range{*it, 1}, AttributedString());
}

bool EditorDelegate::textViewShouldChangeTextInRange(platform::TextView &view, Range range, const QString &)
{
    // The set merges duplicates, so a pair whose two halves are both deleted adds its id only
    // once.
    if (m_collecting) {
        for (const QString &id :
             TagsAnalysis::tagsIDsWithLocalScopeFromRange(view.textStorage()->attributedString(), range))
            m_deletedIds.insert(id);
    }
    // Changes are never vetoed; this hook only observes.
    return true;
}

// Editor ----------------------------------------------------------------------------------------

Editor::Editor() : document(std::make_unique<Document>())
{
    // Without event grouping, each registered undo action is its own step.
    document->undoManager()->setGroupsByEvent(false);
    document->tagsStateDirector()->setIsTagsVisible(true);
    // The container is set before the view gets the delegate, so any callback already finds it.
    delegate.container = document.get();
    view.setTextStorage(&document->textStorage());
    view.setUndoManager(document->undoManager());
    view.setDelegate(&delegate);
    view.setTagsTextViewDelegate(&delegate);
    view.resize(500, 300);
}

Editor::~Editor()
{
    // Members are destroyed in reverse order, delegate first, so the view must drop its pointers
    // before that happens.
    view.setTagsTextViewDelegate(nullptr);
    view.setDelegate(nullptr);
    view.setUndoManager(nullptr);
    view.setTextStorage(nullptr);
}

void Editor::setText(const AttributedString &text)
{
    // Each tag is bound to the document's director before the text is stored.
    for (const auto &tag : TagsAnalysis::locationsOfTags(text).indexes())
        TagsAnalysis::controlTagAt(text, tag)->setTagsStateDirector(document->tagsStateDirector());
    storage().setAttributedString(text);
}

QList<std::shared_ptr<ControlTag>> Editor::tags()
{
    QList<std::shared_ptr<ControlTag>> list;
    TagsAnalysis::enumerateControlTags(text(), Range{0, text().length()}, false,
                                       [&](const std::shared_ptr<ControlTag> &tag, uint64_t, bool &) { list << tag; });
    return list;
}

QString Editor::shape() { return shapeOf(text()); }

// Fixture and builders -------------------------------------------------------------------------

void WindowFixture::SetUp()
{
    // Classes are registered before any test builds a tag.
    ControlTagClass::registerBuiltInClasses();
    TagImagesProvider::setShared(&images);
}

// Clears the shared pointer to `images` before the fixture member goes away.
void WindowFixture::TearDown() { TagImagesProvider::setShared(nullptr); }

std::shared_ptr<CustomTagTemplate> whisperTemplate()
{
    auto t = std::make_shared<CustomTagTemplate>();
    t->setLabel(QStringLiteral("Whisper"));
    t->setBackgroundColorIdentifier(QStringLiteral("Blue"));
    t->setImageSymbolIdentifier(QStringLiteral("T_ImageIdentifier"));
    t->setVolumeEnabled(true);
    t->setVolume(0.2);
    return t;
}

std::pair<std::shared_ptr<ControlTag>, std::shared_ptr<ControlTag>> ratePair(double rate)
{
    auto opening = std::make_shared<RateTag>(rate, ControlTagScopeLocalBegin);
    auto closing = std::make_shared<RateTag>(rate, ControlTagScopeLocalEnd);
    // The closing half takes the opening half's id and reuses its value, so both share one value
    // container.
    closing->setTagId(opening->tagId());
    closing->reuseValueFromTag(opening);
    return {opening, closing};
}

} // namespace orvane::test
