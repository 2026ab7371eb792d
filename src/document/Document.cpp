// Document: state, templates, colour, text and window.
#include "document/Document.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "tags/ControlTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/TagsStateDirector.h"

#include <algorithm>

namespace orvane {

using platform::AttributedString;
using platform::IndexSet;
using platform::Range;

namespace {

/// Inserts `objects` so that each ends at its index of `indexes` in the result
/// (ascending order); an index past the end of the list so far appends.
CustomTagTemplateList insertedAtIndexes(CustomTagTemplateList list, const CustomTagTemplateList &objects,
                                        const IndexSet &indexes)
{
    // Positions are processed in ascending order and each insert shifts later items. Example: list
    // [A,B], objects [X,Y], indexes {0,3}. X goes to 0, giving [X,A,B]; Y goes to min(3,3)=3,
    // giving [X,A,B,Y]. An index of 5 would also clamp to 3, log and append. Surplus indexes or
    // objects are ignored.
    const std::vector<uint64_t> positions = indexes.indexes();
    for (size_t i = 0; i < positions.size() && i < size_t(objects.size()); ++i) {
        const qsizetype at = qsizetype(std::min<uint64_t>(positions[i], uint64_t(list.size())));
        if (uint64_t(at) != positions[i])
            OV_LOG(QStringLiteral("Template index %1 lies past the end of the list; appended.").arg(positions[i]));
        list.insert(at, objects[qsizetype(i)]);
    }
    return list;
}

} // namespace

Document::WindowControllerFactory &Document::windowControllerFactory()
{
    // Starts empty until setWindowControllerFactory is called.
    static WindowControllerFactory factory;
    return factory;
}

void Document::setWindowControllerFactory(WindowControllerFactory factory)
{
    windowControllerFactory() = std::move(factory);
}

Document::Document(QObject *parent) : DocumentBase(parent)
{
    setFileType(platform::DocumentTypeIds::Native);
}

Document::~Document()
{
    // Removes undo actions aimed at this document, so undo closures that capture this cannot run
    // after it is destroyed.
    if (platform::UndoManager *undo = undoManager())
        undo->removeAllActionsWithTarget(this);
    // The QPointer is null if the controller is already gone; deleting null does nothing.
    delete m_mainWindowController.data();
}

bool Document::isPackageType(const QString &type) const
{
    const auto registry = typeRegistry();
    return registry->conformsTo(type, platform::DocumentTypeIds::Native) ||
           registry->conformsTo(type, platform::DocumentTypeIds::Penlark);
}

// ---- Window

void Document::makeWindowControllers()
{
    // Makes at most one main window controller; later calls, or calls without a factory, do
    // nothing.
    if (m_mainWindowController || !windowControllerFactory())
        return;
    m_mainWindowController = windowControllerFactory()(*this);
}

platform::PrintInfo &Document::printInfo()
{
    // Defaults apply only on the first call and only when setPrintInfo has not run. The 72-point
    // margins are one inch each.
    if (!m_setUpPrintInfoDefaults) {
        m_printInfo.setHorizontalPagination(platform::PrintInfo::Pagination::Fit);
        m_printInfo.setHorizontallyCentered(false);
        m_printInfo.setVerticallyCentered(false);
        m_printInfo.setMargins(QMarginsF(72, 72, 72, 72));
        m_setUpPrintInfoDefaults = true;
    }
    return m_printInfo;
}

void Document::setPrintInfo(const platform::PrintInfo &info)
{
    // Whatever is set now is the document's own; the defaults are never applied over it.
    m_printInfo = info;
    m_setUpPrintInfoDefaults = true;
}

void Document::showWindows()
{
    // The window side is above this library: its controller is reached by name.
    if (m_mainWindowController)
        QMetaObject::invokeMethod(m_mainWindowController.data(), "showWindow");
}

void Document::removeWindowController(QObject *controller)
{
    if (controller && controller == m_mainWindowController.data())
        m_mainWindowController = nullptr;
}

// ---- Tag state and templates

std::shared_ptr<TagsStateDirector> Document::tagsStateDirector() const
{
    // Made lazily inside a const method through the mutable member; every later call returns the
    // same director.
    if (!m_tagsStateDirector) {
        m_tagsStateDirector = std::make_shared<TagsStateDirector>();
        m_tagsStateDirector->setUndoManager(undoManager());
        m_tagsStateDirector->setIsTagsEnabled(true);
        m_tagsStateDirector->setScaleFactorType(TagsStateDirector::DefaultScaleFactor);
    }
    return m_tagsStateDirector;
}

void Document::postTemplatesDidChange(const QVariantMap &userInfo)
{
    platform::NotificationCenter::defaultCenter().post(CustomTagTemplatesDidChangeNotification, this, userInfo);
}

void Document::insertCustomTagTemplates(const CustomTagTemplateList &templates, const IndexSet &indexes,
                                        const QString &undoActionNameKey)
{
    // An empty index set is a no-op. A count mismatch only logs, leaving the list unchanged and
    // registering no undo.
    if (indexes.isEmpty())
        return;
    if (uint64_t(templates.size()) != indexes.count()) {
        OV_LOG(QStringLiteral("%1 templates cannot go to %2 indexes.").arg(templates.size()).arg(indexes.count()));
        return;
    }
    const auto director = tagsStateDirector();
    // Templates are bound to the director before they enter the list.
    for (const auto &tagTemplate : templates)
        tagTemplate->setTagsStateDirector(director);

    // After insertion the templates sit exactly at these indexes, so undoing removes the same set.
    undoManager()->registerUndo(this, [this, indexes, undoActionNameKey] {
        removeCustomTagTemplatesAtIndexes(indexes, undoActionNameKey);
    });
    undoManager()->setActionNameKey(undoActionNameKey);

    m_customTagTemplates = insertedAtIndexes(m_customTagTemplates, templates, indexes);
    postTemplatesDidChange({{NewCustomTagTemplatesKey, QVariant::fromValue(templates)},
                            {IndexSetKey, QVariant::fromValue(indexes)}});
}

void Document::removeCustomTagTemplatesAtIndexes(const IndexSet &indexes, const QString &undoActionNameKey)
{
    IndexSet present = indexes;
    // Drops indexes at or past the list's end. Example: three templates and indexes {1,4} give
    // present = {1}. An empty list clears every index, and nothing is done.
    if (!m_customTagTemplates.isEmpty())
        present.removeIndexes(Range{uint64_t(m_customTagTemplates.size()), platform::NotFound});
    else
        present.removeAllIndexes();
    if (present.isEmpty())
        return;
    CustomTagTemplateList removed;
    CustomTagTemplateList kept;
    // Splits the list and keeps the order within each part.
    for (qsizetype i = 0; i < m_customTagTemplates.size(); ++i)
        (present.contains(uint64_t(i)) ? removed : kept).append(m_customTagTemplates[i]);

    // Removed items are in ascending index order, matching present's ascending indexes, so
    // insertedAtIndexes restores them. Example: [A,B,C] minus {0,2} leaves [B]. Undoing inserts A
    // at 0, giving [A,B], then C at 2, giving [A,B,C].
    undoManager()->registerUndo(this, [this, removed, present, undoActionNameKey] {
        insertCustomTagTemplates(removed, present, undoActionNameKey);
    });
    undoManager()->setActionNameKey(undoActionNameKey);

    m_customTagTemplates = kept;
    postTemplatesDidChange({{IndexSetKey, QVariant::fromValue(present)}});
}

void Document::moveCustomTagTemplateAtIndex(uint64_t from, uint64_t to, const QString &undoActionNameKey)
{
    const uint64_t count = uint64_t(m_customTagTemplates.size());
    // Both indexes must be below the count, or the call only logs.
    if (from >= count || to >= count) {
        OV_LOG(QStringLiteral("A template cannot move from %1 to %2 in a list of %3.").arg(from).arg(to).arg(count));
        return;
    }
    // The reverse move undoes this one. Example: in [A,B,C], moving 0→2 takes A, leaving [B,C],
    // then inserts it at 2, giving [B,C,A]. Moving 2→0 takes A back out and inserts it at 0,
    // giving [A,B,C].
    undoManager()->registerUndo(this, [this, from, to, undoActionNameKey] {
        moveCustomTagTemplateAtIndex(to, from, undoActionNameKey);
    });
    undoManager()->setActionNameKey(undoActionNameKey);

    // Works on a copy and assigns it in one step.
    CustomTagTemplateList list = m_customTagTemplates;
    const auto moved = list.takeAt(qsizetype(from));
    list.insert(qsizetype(to), moved);
    m_customTagTemplates = list;
    postTemplatesDidChange({{OldIndexOfCustomTagTemplateKey, QVariant::fromValue<quint64>(from)},
                            {NewIndexOfCustomTagTemplateKey, QVariant::fromValue<quint64>(to)}});
}

void Document::adoptCustomTagTemplates(const CustomTagTemplateList &templates)
{
    const auto director = tagsStateDirector();
    for (const auto &tagTemplate : templates)
        tagTemplate->setTagsStateDirector(director);
    // No undo and no notification, unlike insertCustomTagTemplates.
    m_customTagTemplates = templates;
}

void Document::bindTagsToDirector()
{
    const auto director = tagsStateDirector();
    const AttributedString &text = m_textStorage.realStorage();
    text.enumerateAttribute(platform::AttributeName::Attachment, Range{0, text.length()},
                            AttributedString::LongestEffectiveRangeNotRequired,
                            [&](const platform::AttributeValue &value, Range, bool &) {
                                // Attachments that are not ControlTags are skipped.
                                if (const auto tag = std::dynamic_pointer_cast<ControlTag>(value.attachment()))
                                    tag->setTagsStateDirector(director);
                            });
}

// ---- Editor state

void Document::setEditing(bool editing)
{
    // An unchanged value emits nothing, so listeners see only real switches.
    if (m_editing == editing)
        return;
    m_editing = editing;
    emit editingChanged(editing);
}

void Document::setBackgroundColor(const ColorPtr &color)
{
    if (color == m_backgroundColor)
        return;
    const ColorPtr old = m_backgroundColor;
    // The undo calls setBackgroundColor again, which registers the reverse step as redo.
    undoManager()->registerUndo(this, [this, old] { setBackgroundColor(old); });
    undoManager()->setActionNameKey(BackgroundColorActionNameKey);
    m_backgroundColor = color;
    emit backgroundColorChanged();
}

// ---- Text

void Document::setTextStorage(const AttributedString &text)
{
    const AttributedString old = m_textStorage.realStorage();
    // Undo restores the copy through this same method, so the reverse step is registered too.
    undoManager()->registerUndo(this, [this, old] { setTextStorage(old); });
    m_textStorage.replaceCharacters(Range{0, m_textStorage.length()}, text);
}

void Document::setTextStorage(const QString &text)
{
    const AttributedString old = m_textStorage.realStorage();
    undoManager()->registerUndo(this, [this, old] { setTextStorage(old); });
    m_textStorage.replaceCharacters(Range{0, m_textStorage.length()}, text);
}

void Document::replaceRealStorageWithAttributedString(const AttributedString &text)
{
    // No undo is registered here, unlike setTextStorage.
    m_textStorage.replaceRealStorageWithAttributedString(text);
}

} // namespace orvane
