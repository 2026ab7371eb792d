// Drops on the tag-aware view: palette entries (live templates, archived entries,
// entries from another process) and tagged text, and the refusal of data that does
// not fit: nothing of it reaches the text, nothing asserts.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/UndoManager.h"
#include "tags/ChapterTag.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/RateTag.h"
#include "tags/TagEntity.h"
#include "window/DocumentPasteboardPayload.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>

using namespace orvane;
using namespace orvane::test;
using platform::ArchiveValue;
using platform::AttributedString;
using platform::Range;

namespace {

/// An attachment class no reader knows.
class ForeignAttachment : public platform::TextAttachment {
public:
    // The class name is one that no archive reader has registered.
    QString className() const override { return QStringLiteral("ForeignTag"); }
    QStringList classChain() const override
    {
        // The chain begins with that unknown name, followed by the two general class names.
        return {QStringLiteral("ForeignTag"), QStringLiteral("NSTextAttachment"), QStringLiteral("NSObject")};
    }
};

// Each helper is static and builds the drop data or events for the tests from their arguments
// alone.
class TagsTextViewDrop : public WindowFixture {
protected:
    /// Drops `data` at character `location` as a drop from another process would come
    /// (no source in this process); true when the view took it.
    static bool dropAt(Editor &e, const QMimeData &data, uint64_t location)
    {
        // The view must be shown and exposed before it has a layout for character rectangles and
        // before it receives the events.
        e.view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&e.view));
        // The drop point is one pixel to the right of the centre of the zero-width caret rectangle
        // at location.
        const QPointF point = e.view.rectForCharacterRange(Range{location, 0}).center() + QPointF(1, 0);
        // The enter event comes first so the view can accept the drag before the drop event is
        // sent. The events only borrow data.
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.view.viewport(), &enter);
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.view.viewport(), &drop);
        // The drop event counts as accepted only when the view took the data.
        return drop.isAccepted();
    }
    // This builds a palette entry labelled "entry" with the given class, which may be null, and
    // value.
    static std::shared_ptr<TagEntity> entry(const ControlTagClass *tagClass, const TagValue &value)
    {
        auto e = std::make_shared<TagEntity>();
        e->setControlTagClass(tagClass);
        e->setLabel(QStringLiteral("entry"));
        e->setTagValue(value);
        return e;
    }
    // This builds the dictionary of a palette drag: the archived entry under its key, plus a
    // template reference only when one is given.
    static QByteArray payload(const QByteArray &archivedEntry, std::optional<qint64> reference = std::nullopt)
    {
        ArchiveValue::Dictionary dictionary;
        dictionary.insert(TagEntity::ArchivedTagEntityKey, ArchiveValue::fromData(archivedEntry));
        if (reference)
            dictionary.insert(CustomTagTemplate::TemplateReferenceKey, ArchiveValue::fromInteger(*reference));
        return platform::KeyedArchiver::archivedData(ArchiveValue::fromDictionary(dictionary));
    }
    static QByteArray archived(const std::shared_ptr<TagEntity> &e)
    {
        // Both classes are registered before archiving so the archiver can encode an entry and a
        // template.
        TagEntity::registerCodingClass();
        CustomTagTemplate::registerCodingClass();
        return platform::KeyedArchiver::archivedData(ArchiveValue::fromObject(e));
    }
    // The caller owns the returned object, and the tests wrap it in a unique_ptr.
    static QMimeData *mime(const QString &type, const QByteArray &data)
    {
        auto *m = new QMimeData;
        m->setData(type, data);
        return m;
    }
};

TEST_F(TagsTextViewDrop, aPaletteEntryIsHandedToTheOwnerAtTheDropPoint)
{
    Editor e;
    e.setText(tagged({"abcd"}));
    const auto rate = entry(&RateTag::staticTagClass(), TagValue::fromReal(250));
    // The drag data is the entity's own pasteboard list for the private drag type, as a palette
    // drag would produce it.
    std::unique_ptr<QMimeData> data(mime(TagEntity::PrivateDragType, rate->pasteboardPropertyListForType(TagEntity::PrivateDragType)));
    ASSERT_TRUE(dropAt(e, *data, 2));
    ASSERT_EQ(e.delegate.addedEntities.size(), 1);
    EXPECT_EQ(e.delegate.addedEntities[0]->controlTagClass(), &RateTag::staticTagClass());
    // The shape string shows the rate tag at index 2, between "ab" and "cd".
    EXPECT_EQ(e.shape(), QStringLiteral("ab<Rate=A>cd"));
    EXPECT_EQ(std::static_pointer_cast<RateTag>(e.tags()[0])->rate(), 250);
}

// A template dragged from another window's palette: it joins this document's
// library (or meets its equal there), and the tag refers to the library's template.
TEST_F(TagsTextViewDrop, aLiveTemplateJoinsTheLibraryBeforeItsTagIsAdded)
{
    // A second editor holds the template in its own library, as another window's palette would.
    Editor other;
    const auto theirs = whisperTemplate();
    other.document->insertCustomTagTemplates({theirs}, platform::IndexSet(0), QString());

    Editor e;
    e.setText(tagged({"ab"}));
    std::unique_ptr<QMimeData> data(mime(TagEntity::PrivateDragType, theirs->pasteboardPropertyListForType(TagEntity::PrivateDragType)));
    ASSERT_TRUE(dropAt(e, *data, 1));
    ASSERT_EQ(e.document->customTagTemplates().size(), 1);
    const auto ours = e.document->customTagTemplates().first();
    // The library holds its own template object rather than the dragged one.
    EXPECT_NE(ours, theirs);
    ASSERT_EQ(e.delegate.addedEntities.size(), 1);
    // The owner is handed the library's template, not the one that was dragged.
    EXPECT_EQ(e.delegate.addedEntities[0], ours);
    EXPECT_EQ(std::static_pointer_cast<CustomTag>(e.tags()[0])->tagTemplate(), ours);

    // Dragged again, the equal template of the library is used.
    ASSERT_TRUE(dropAt(e, *data, 0));
    EXPECT_EQ(e.document->customTagTemplates().size(), 1);
    // The library still has one template, and the second added entity is the same object.
    EXPECT_EQ(e.delegate.addedEntities[1], ours);
}

// From another process the reference names no live template: the archived template
// is read, checked, and merged into the library like a live one.
TEST_F(TagsTextViewDrop, aTemplateFromAnotherProcessIsMergedFromItsArchive)
{
    Editor e;
    const auto foreign = whisperTemplate();
    // The reference 987654321 names no live template, so the view has to read the archived copy.
    std::unique_ptr<QMimeData> data(mime(TagEntity::PrivateDragType, payload(archived(foreign), 987654321)));
    ASSERT_TRUE(dropAt(e, *data, 0));
    ASSERT_EQ(e.document->customTagTemplates().size(), 1);
    const auto ours = e.document->customTagTemplates().first();
    // The merged template has the same content as the archived one, though it is a new object.
    EXPECT_TRUE(ours->isEqualToTemplate(foreign.get()));
    EXPECT_EQ(std::static_pointer_cast<CustomTag>(e.tags()[0])->tagTemplate(), ours);
}

TEST_F(TagsTextViewDrop, paletteDataThatDoesNotFitIsRefused)
{
    // The built-in classes are registered so that the class in each archived entry can be found
    // when the data is read.
    ControlTagClass::registerBuiltInClasses();
    struct Row {
        const char *name;
        QByteArray data;
    };
    // An entry with no tag class; the rows below use it for the "no tag class" case.
    const auto unknownClass = entry(nullptr, TagValue::fromReal(3));
    const Row rows[] = {
        {"not an archive", QByteArray("plainly not a keyed archive")},
        {"no entry in the payload", platform::KeyedArchiver::archivedData(ArchiveValue::fromDictionary({}))},
        {"the entry is not an entry", payload(platform::KeyedArchiver::archivedData(ArchiveValue::fromString(QStringLiteral("x"))))},
        {"no tag class", payload(archived(unknownClass))},
        {"a value of the wrong kind", payload(archived(entry(&RateTag::staticTagClass(), TagValue::fromString(QStringLiteral("fast")))))},
        {"a chapter title that is a number", payload(archived(entry(&ChapterTag::staticTagClass(), TagValue::fromReal(1))))},
        {"a custom tag entry without template", payload(archived(entry(&CustomTag::staticTagClass(), TagValue())))},
    };
    // Each row runs in a fresh editor, and SCOPED_TRACE names the row in any failure.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Editor e;
        e.setText(tagged({"abc"}));
        std::unique_ptr<QMimeData> data(mime(TagEntity::PrivateDragType, row.data));
        EXPECT_FALSE(dropAt(e, *data, 1));
        EXPECT_TRUE(e.delegate.addedEntities.isEmpty());
        EXPECT_EQ(e.text().string(), QStringLiteral("abc"));
        // A refused drop must not leave a template behind in the library.
        EXPECT_TRUE(e.document->customTagTemplates().isEmpty());
    }
}

// Tagged text from another process is read whole or not at all.
TEST_F(TagsTextViewDrop, taggedTextThatDoesNotFitIsRefused)
{
    auto wrongValue = std::make_shared<RateTag>(100, ControlTagScopeGlobal);
    // The rate tag is given a string value, which does not fit its class.
    wrongValue->setControlTagValue(TagValue::fromString(QStringLiteral("fast")));
    auto noId = std::make_shared<RateTag>(100, ControlTagScopeGlobal);
    noId->setTagId(QString());
    auto [open, close] = ratePair(100);
    auto otherClass = std::make_shared<ChapterTag>(QStringLiteral("c"));
    otherClass->setScopeType(ControlTagScopeGlobal);
    // A chapter tag takes the id of a rate opening tag, so one id is shared by two classes.
    otherClass->setTagId(open->tagId());
    auto [open2, close2] = ratePair(100);
    // The closing tag gets its own container holding 50, while its opening tag holds 100.
    close2->setTagValueContainer(std::make_shared<TagValueContainer>(TagValue::fromReal(50)));
    AttributedString foreign(QStringLiteral("f"));
    foreign.append(AttributedString::withAttachment(std::make_shared<ForeignAttachment>()));

    struct Row {
        const char *name;
        QByteArray data;
    };
    const Row rows[] = {
        {"not an archive", QByteArray(4096, 'x')},
        {"not a list", platform::KeyedArchiver::archivedData(ArchiveValue::fromDictionary({}))},
        {"a list of strings", platform::KeyedArchiver::archivedData(ArchiveValue::fromArray({ArchiveValue::fromString(QStringLiteral("s"))}))},
        {"a value that does not fit its class", DocumentPasteboardPayload::archivedPieces({tagged({"a", wrongValue})})},
        {"a tag without id", DocumentPasteboardPayload::archivedPieces({tagged({"a", noId})})},
        {"one id, two classes", DocumentPasteboardPayload::archivedPieces({tagged({open, "a", otherClass})})},
        {"one pair, two values", DocumentPasteboardPayload::archivedPieces({tagged({open2, "a", close2})})},
        {"an unknown attachment class", DocumentPasteboardPayload::archivedPieces({foreign})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Editor e;
        e.setText(tagged({"abc"}));
        std::unique_ptr<QMimeData> data(mime(TagsTextView::DocumentPasteboardType, row.data));
        EXPECT_FALSE(dropAt(e, *data, 1));
        EXPECT_EQ(e.text().string(), QStringLiteral("abc"));
        // A refused drop records nothing for undo.
        EXPECT_FALSE(e.document->undoManager()->canUndo());
    }
}

// Dropped from elsewhere, a closing tag placed before its opening tag keeps its id
// during the drop and is put right once the drop is over: the earlier tag opens,
// the later closes, and undo gives the dropped order back.
TEST_F(TagsTextViewDrop, anInversePairIsTurnedRoundAfterTheDrop)
{
    Editor e;
    auto [open, close] = ratePair(200);
    e.setText(tagged({"x", open, "yy", close, "."}));
    // Character 4 is the closing tag in "x", open, "y", "y", close, ".".
    e.view.setSelectedRange(Range{4, 1});
    std::unique_ptr<QMimeData> data(new QMimeData);
    e.view.writeSelectionToPasteboard(data.get(), TagsTextView::DocumentPasteboardType);
    // Deleting the closing tag straight from storage stands for the text leaving its place in a
    // move, and it records no undo step.
    e.storage().deleteCharacters(Range{4, 1}); // the text has left its old place
    // Dropped at 0, the closing tag now comes before its opening tag.
    ASSERT_TRUE(dropAt(e, *data, 0));
    EXPECT_FALSE(e.view.isPerformingDragAndDropOperation());
    // After the drop, the earlier tag (the old closing one) opens and the later one closes.
    EXPECT_EQ(e.shape(), QStringLiteral("<Rate+A>x<Rate-A>yy."));
    const auto tags = e.tags();
    // The first tag keeps the opening tag's id and value container.
    EXPECT_EQ(tags[0]->tagId(), open->tagId());
    EXPECT_EQ(tags[0]->existingTagValueContainer(), open->existingTagValueContainer());
    e.document->undoManager()->undo();
    // Undo removes only the dropped tag, because the deletion made straight in storage was never
    // recorded.
    EXPECT_EQ(e.shape(), QStringLiteral("x<Rate+A>yy."));
}

TEST_F(TagsTextViewDrop, taggedTextFromAnotherViewIsCopied)
{
    Editor e;
    // The event has no mime data and no source in this process. Offered both copy and move, the
    // view picks copy.
    QDropEvent fromElsewhere(QPointF(1, 1), Qt::CopyAction | Qt::MoveAction, nullptr, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.view.dragOperationForDrag(&fromElsewhere, TagsTextView::DocumentPasteboardType), Qt::CopyAction);
    EXPECT_EQ(e.view.dragOperationForDrag(&fromElsewhere, TagEntity::PrivateDragType), Qt::CopyAction);
    // The two tag-related types are the last two entries of the acceptable drag types, in this
    // order.
    EXPECT_EQ(e.view.acceptableDragTypes().mid(e.view.acceptableDragTypes().size() - 2),
              (QStringList{TagsTextView::DocumentPasteboardType, TagEntity::PrivateDragType}));
}

} // namespace
