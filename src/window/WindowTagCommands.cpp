/*
 * Carries out a window's edits of control tags: inserting a single global tag at the caret or a
 * local pair around the selection, opening a tag's editor in a popover, removing tags by id,
 * converting a tag between global and local scope, and the two whole-document commands behind a
 * confirmation sheet. Every change to the text goes through an EditorTextChanges step on the
 * document's text storage, named by an undo action key, and tags are looked up in the real storage
 * by location or id. The range-wide work (language tags, removing all tags, template tags) is
 * handed to a TagRangeCommands built on the same document and view. Text deletions must call
 * beginCollectingDeletedTags, then collectDeletedTags for each range while it still holds its
 * tags, then endCollectingDeletedTags, so the surviving half of a local pair is removed too. The
 * editors this window has used, the open popover and the open sheet are kept so that the
 * destructor can detach from them.
 */
#include "window/WindowTagCommands.h"

#include "app/SettingsController.h"
#include "app/controller/AppController.h"
#include "document/Document.h"
#include "platform/appkit/MenuCommands.h"
#include "platform/appkit/Popover.h"
#include "platform/appkit/PopoverContentController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextAttachmentCell.h"
#include "platform/text/LanguageIdentifier.h"
#include "speech/TTSLanguage.h"
#include "speech/VoicesManager.h"
#include "tags/ControlTag.h"
#include "tags/ControlTagClass.h"
#include "tags/TagEditingViewController.h"
#include "tags/TagEntity.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsStateDirector.h"
#include "window/ConfirmationSheet.h"
#include "window/ControlTagFactory.h"
#include "window/DocumentEditingTextView.h"
#include "window/EditorTextChanges.h"
#include "window/TagRangeCommands.h"

#include <QAction>
#include <QMessageBox>

namespace orvane {

using platform::AttributedString;
using platform::Range;

namespace {

// These keys name the undo step that EditorTextChanges makes for an insertion or for a removal
// asked by a tag editor.
const QString InsertTagActionNameKey = QStringLiteral("InsertTagActionName");
const QString RemoveTagActionNameKey = QStringLiteral("RemoveTagActionName");
// The menu command names, colons included, are matched exactly by performCommand and
// validateCommand and listed by commandNames.
const QString AutomaticallyInsertLanguageTagsCommand = QStringLiteral("automaticallyInsertLanguageTags:");
const QString RemoveAllTagsCommand = QStringLiteral("removeAllTags:");
const QString InsertControlTagCommand = QStringLiteral("insertControlTag:");
const QString ChangeTagsEnabledStateCommand = QStringLiteral("changeTagsEnabledState:");

/// A broken precondition of a caller: logged as the platform reports one, and the command does nothing.
void logBrokenPrecondition(const char *condition)
{
    OV_LOG(QStringLiteral("Invalid parameter not satisfying: %1").arg(QLatin1String(condition)));
}

// True unless the class's name is on ControlTag's list of tags not editable after insertion; it
// decides whether inserting a tag opens its editor at once.
bool isEditedAfterInsertion(const ControlTagClass &tagClass)
{
    return !ControlTag::controlTagsNotEditableAfterInsertion().contains(tagClass.name());
}

} // namespace

// The range commands work on the same document and text view as this object and live exactly as
// long as it does.
WindowTagCommands::WindowTagCommands(Document &document, DocumentEditingTextView &textView)
    : m_document(document), m_textView(textView),
      m_rangeCommands(std::make_unique<TagRangeCommands>(document, textView))
{
}

WindowTagCommands::~WindowTagCommands()
{
    // The editors are shared by every window and outlive this one.
    for (TagEditingViewController *editor : std::as_const(m_editors)) {
        // Only editors still delegating to this window are cleared, since another window may have
        // taken an editor over after this one used it.
        if (editor->delegate() == this)
            editor->setDelegate(nullptr);
    }
    // When no sheet is held, data() gives null and the delete does nothing.
    delete m_sheet.data();
}

// ---- Insertion

std::shared_ptr<ControlTag> WindowTagCommands::makeTag(const ControlTagClass &tagClass, const TagValue &value,
                                                       ControlTagScope scope)
{
    // The factory may give null; a made tag is tied to the document's tags state director before
    // anyone sees it.
    std::shared_ptr<ControlTag> tag = ControlTagFactory::tagWithClass(tagClass, value, scope);
    if (tag)
        tag->setTagsStateDirector(m_document.tagsStateDirector());
    return tag;
}

std::shared_ptr<ControlTag> WindowTagCommands::insertTagOfClass(const ControlTagClass &tagClass, const TagValue &value,
                                                                bool doEdit)
{
    const Range selection = m_textView.selectedRange();
    // No caret (a NotFound selection) or a class the factory will not insert gives null and
    // changes nothing.
    if (selection.isNotFound() || !ControlTagFactory::isInsertableClass(tagClass))
        return nullptr;
    std::shared_ptr<ControlTag> inserted;
    // An empty selection, or a class that cannot be local, gets one global tag at the caret;
    // otherwise the selection is wrapped in a local pair, e.g. selection {10, 5} gets an opening
    // tag at 10 and a closing tag at 16.
    if (selection.length == 0 || !tagClass.canBeLocal()) {
        // The edit object makes this insertion one undo step named by the insertion key; the step
        // lives until the end of the block.
        EditorTextChanges edits(m_document.textStorage(), m_textView, InsertTagActionNameKey);
        const std::shared_ptr<ControlTag> tag = makeTag(tagClass, value, ControlTagScopeGlobal);
        // A selection stays in the text, after the tag.
        if (tag && edits.insert(selection.location, AttributedString::withAttachment(tag, edits.typingAttributes())))
            inserted = tag;
    } else {
        insertLocalPair(tagClass, value, selection, inserted);
    }
    if (!inserted)
        return nullptr;
    // For both kinds the character at selection.location is the new tag (the global tag or the
    // opening tag), so that is what is scrolled to and edited.
    m_textView.scrollRangeToVisible(Range{selection.location, 1});
    if (doEdit)
        openTagEditorAt(selection.location);
    return inserted;
}

// Reports success only through `inserted`, which stays null when any step fails.
void WindowTagCommands::insertLocalPair(const ControlTagClass &tagClass, const TagValue &value, Range selection,
                                        std::shared_ptr<ControlTag> &inserted)
{
    EditorTextChanges edits(m_document.textStorage(), m_textView, InsertTagActionNameKey);
    // Taken before the first insertion moves the caret.
    const platform::Attributes typing = edits.typingAttributes();
    // A null closing tag stops the pair before the text is touched.
    const std::shared_ptr<ControlTag> closing = makeTag(tagClass, value, ControlTagScopeLocalEnd);
    if (!closing)
        return;
    // The closing tag looks like the text at the selection's end (its last
    // character when the selection reaches the end of the text).
    if (!edits.insert(selection.end(),
                      AttributedString::withAttachment(closing, edits.characterAttributes(selection.end()))))
        return;
    const std::shared_ptr<ControlTag> opening = makeTag(tagClass, value, ControlTagScopeLocalBegin);
    // Both halves share one tag id, which is how removal and scope conversion find the pair; the
    // opening tag also takes the closing tag's value.
    opening->setTagId(closing->tagId());
    opening->reuseValueFromTag(closing);
    // The opening tag uses the typing attributes taken before the closing insertion.
    if (edits.insert(selection.location, AttributedString::withAttachment(opening, typing)))
        inserted = opening;
}

void WindowTagCommands::controlTagShouldBeAdded(const TagEntity &entity)
{
    // A palette entry with no control tag class, or with a class the factory will not insert, is
    // ignored.
    const ControlTagClass *tagClass = entity.controlTagClass();
    if (!tagClass || !ControlTagFactory::isInsertableClass(*tagClass))
        return;
    insertTagOfClass(*tagClass, entity.tagValue(), isEditedAfterInsertion(*tagClass));
}

// Unlike controlTagShouldBeAdded, this makes the tag from the class directly, checks the entry's
// value against it, and always inserts one tag at the selection's start whatever the selection's
// length.
std::shared_ptr<ControlTag> WindowTagCommands::addControlTagEntity(const TagEntity &entity)
{
    const ControlTagClass *tagClass = entity.controlTagClass();
    if (!tagClass)
        return nullptr;
    std::shared_ptr<ControlTag> tag = tagClass->create();
    const TagValue value = entity.tagValue();
    if (!tag || !tag->canUseTagValue(value)) {
        // A palette entry from elsewhere whose value does not fit its class.
        OV_LOG(QStringLiteral("A dropped %1 entry holds a value its tags cannot use; nothing inserted.")
                   .arg(tagClass->name()));
        return nullptr;
    }
    tag->setControlTagValue(value);
    tag->setTagsStateDirector(m_document.tagsStateDirector());
    // The selected text, if any, stays and ends up after the tag.
    const uint64_t location = m_textView.selectedRange().location;
    {
        // The block ends the edit object before the view scrolls and the editor opens; a refused
        // insertion returns null with nothing changed.
        EditorTextChanges edits(m_document.textStorage(), m_textView, InsertTagActionNameKey);
        if (!edits.insert(location, AttributedString::withAttachment(tag, edits.typingAttributes())))
            return nullptr;
    }
    m_textView.scrollRangeToVisible(Range{location, 1});
    if (isEditedAfterInsertion(*tagClass))
        openTagEditorAt(location);
    return tag;
}

// ---- Tag editors

void WindowTagCommands::openTagEditorAt(uint64_t location)
{
    // No control tag at the location means no editor opens.
    const std::shared_ptr<ControlTag> tag = TagsAnalysis::controlTagAt(m_document.textStorage().realStorage(), location);
    if (!tag)
        return;
    // As a click on the tag: its glyph's rectangle, then the click report.
    m_textView.clickedOnAttachment(tag->attachmentCell(), m_textView.rectForCharacterRange(Range{location, 1}),
                                   location);
}

void WindowTagCommands::tagCellClicked(platform::TextAttachmentCell *cell, uint64_t, const QRectF &rect)
{
    // The cell's attachment must be a ControlTag owned by a shared pointer; otherwise the lock
    // gives null and the click does nothing.
    auto *attachment = cell ? dynamic_cast<ControlTag *>(cell->attachment()) : nullptr;
    const std::shared_ptr<ControlTag> tag = attachment ? attachment->weak_from_this().lock() : nullptr;
    // Tags without an editing view controller are not editable, so the click is ignored.
    TagEditingViewController *editor = tag ? tag->editingViewController() : nullptr;
    if (!editor)
        return;
    // Another tag's editor closes at once.
    closeTagEditorPopover();
    // Editors are shared, so each click hands the editor this tag and this window as delegate, and
    // the editor is remembered for the destructor to detach.
    editor->setSpeechControlTag(tag);
    editor->setDelegate(this);
    m_editors.insert(editor);
    auto *content = dynamic_cast<platform::PopoverContentController *>(editor);
    // An editor that is not popover content is set up but not shown.
    if (!content)
        return;
    // The popover is anchored at the tag's rectangle in the viewport and gets the document's undo
    // manager.
    m_popover = platform::PopoverContentController::present(*content, m_textView.viewport(), rect.toAlignedRect(),
                                                            m_document.undoManager());
    editor->setPopover(m_popover.data());
}

void WindowTagCommands::closeTagEditorPopover()
{
    // Only a visible popover is closed; a closed or missing one is left alone.
    if (m_popover && m_popover->isVisible())
        m_popover->close();
}

void WindowTagCommands::tagEditingViewControllerNeedRemoveTagWithId(TagEditingViewController &, const QString &tagId)
{
    // Removing by id takes out every tag with that id, so both halves of a local pair go, as one
    // step named by the removal key.
    removeTags({tagId}, RemoveTagActionNameKey);
}

void WindowTagCommands::tagEditingViewControllerNeedConvertTagToGlobal(TagEditingViewController &, bool toGlobal,
                                                                       const QString &tagId)
{
    // The editor's request goes through the same count checks as any scope change.
    convertTagScope(toGlobal, tagId);
}

// ---- Removal

void WindowTagCommands::removeTagsWithIds(const QSet<QString> &tagIds)
{
    // The step keeps the name of the command that asked (a deletion, say).
    removeTags(tagIds, QString());
}

void WindowTagCommands::removeTags(const QSet<QString> &tagIds, const QString &actionNameKey)
{
    // An empty id set, or ids found nowhere in the text, makes no undo step at all.
    if (tagIds.isEmpty())
        return;
    TextStorage &storage = m_document.textStorage();
    const std::vector<uint64_t> locations =
        TagsAnalysis::locationsOfTagsWithIDs(storage.realStorage(), tagIds).indexes();
    if (locations.empty())
        return;
    // From the last to the first, so that each location is still where it was
    // found and a refused removal moves no other.
    EditorTextChanges edits(storage, m_textView, actionNameKey);
    for (auto it = locations.rbegin(); it != locations.rend(); ++it)
        edits.remove(Range{*it, 1});
}

void WindowTagCommands::removeTagsOfTemplate(const CustomTagTemplate *tagTemplate)
{
    m_rangeCommands->removeTagsOfTemplate(tagTemplate);
}

// Clears the ids from any earlier round and switches collecting on; collectDeletedTags records
// nothing outside a begin/end round.
void WindowTagCommands::beginCollectingDeletedTags()
{
    m_textCharactersWillBeDeleted = true;
    m_deletedTagsIds.clear();
}

void WindowTagCommands::collectDeletedTags(Range range)
{
    if (!m_textCharactersWillBeDeleted)
        return;
    // Only local tags are collected: a global tag has no partner left behind. The range must still
    // hold its tags when this runs.
    const QStringList ids = TagsAnalysis::tagsIDsWithLocalScopeFromRange(m_document.textStorage().realStorage(), range);
    for (const QString &id : ids)
        m_deletedTagsIds.insert(id);
}

void WindowTagCommands::endCollectingDeletedTags()
{
    // Collecting is switched off and the set emptied before the removal, so collecting during the
    // removal's own edits would record nothing.
    m_textCharactersWillBeDeleted = false;
    const QSet<QString> ids = std::exchange(m_deletedTagsIds, {});
    // A pair deleted whole leaves nothing to remove.
    removeTagsWithIds(ids);
}

// ---- Scope

void WindowTagCommands::convertTagScope(bool toGlobal, const QString &tagId)
{
    // A global tag is found once and a local pair twice, which the counts below rely on.
    const std::vector<uint64_t> locations =
        TagsAnalysis::locationsOfTagsWithID(m_document.textStorage().realStorage(), tagId).indexes();
    if (locations.empty()) {
        logBrokenPrecondition("tagsLocationsIndexSet.count > 0");
        return;
    }
    // To global accepts one or two locations; to local needs exactly one, a global tag.
    if (toGlobal) {
        if (locations.size() > 2) {
            logBrokenPrecondition("tagsLocationsIndexSet.count <= 2");
            return;
        }
        convertToGlobal(tagId, locations);
    } else {
        if (locations.size() != 1) {
            logBrokenPrecondition("tagsLocationsIndexSet.count == 1");
            return;
        }
        convertToLocal(tagId, locations.front());
    }
}

// Removes every tag with the id and puts one global copy of the first where the first was; e.g. a
// pair at 10 and 16 removes 10, then 16 - 1 = 15, and with both gone the global tag goes in at 10.
void WindowTagCommands::convertToGlobal(const QString &, const std::vector<uint64_t> &locations)
{
    TextStorage &storage = m_document.textStorage();
    const std::shared_ptr<ControlTag> opening = TagsAnalysis::controlTagAt(storage.realStorage(), locations.front());
    if (!opening) {
        logBrokenPrecondition("openingTag != nil");
        return;
    }
    // The global tag is a copy of the opening tag, so it keeps its value.
    const std::shared_ptr<ControlTag> global = opening->copy();
    global->setScopeType(ControlTagScopeGlobal);
    global->setTagsStateDirector(m_document.tagsStateDirector());

    EditorTextChanges edits(storage, m_textView, ControlTag::ScopeUndoActionNameKey);
    // The first tag's attributes are read before its removal and give the new tag its look.
    const platform::Attributes attributes = edits.characterAttributes(locations.front());
    // Each removal moves the later tags back by one; a refused removal moves
    // nothing, so only the removals made count (otherwise the character after a
    // later tag would go instead of the tag).
    uint64_t removed = 0;
    for (const uint64_t location : locations) {
        if (edits.remove(Range{location - removed, 1}))
            ++removed;
    }
    // A tag left in place keeps the id: a global tag beside it would make three.
    if (removed == locations.size())
        edits.insert(locations.front(), AttributedString::withAttachment(global, attributes));
}

// Replaces a global tag with an empty local pair at the same place and puts the caret between the
// two halves.
void WindowTagCommands::convertToLocal(const QString &, uint64_t location)
{
    TextStorage &storage = m_document.textStorage();
    const std::shared_ptr<ControlTag> global = TagsAnalysis::controlTagAt(storage.realStorage(), location);
    if (!global) {
        logBrokenPrecondition("globalTag != nil");
        return;
    }
    if (!global->tagClass().canBeLocal()) {
        logBrokenPrecondition("globalTag.canBeLocal");
        return;
    }
    const std::shared_ptr<TagsStateDirector> director = m_document.tagsStateDirector();
    const std::shared_ptr<ControlTag> opening = global->copy();
    opening->setScopeType(ControlTagScopeLocalBegin);
    opening->setTagsStateDirector(director);
    const std::shared_ptr<ControlTag> closing = global->copy();
    closing->setScopeType(ControlTagScopeLocalEnd);
    closing->setTagsStateDirector(director);
    // The closing copy takes its value from the opening copy, as a new pair does on insertion.
    closing->reuseValueFromTag(opening);

    EditorTextChanges edits(storage, m_textView, ControlTag::ScopeUndoActionNameKey);
    const platform::Attributes attributes = edits.characterAttributes(location);
    // A refused removal leaves the global tag in place and inserts nothing.
    if (!edits.remove(Range{location, 1}))
        return;
    // The closing tag first, then the opening tag before it: an empty pair.
    edits.insert(location, AttributedString::withAttachment(closing, attributes));
    edits.insert(location, AttributedString::withAttachment(opening, attributes));
    // E.g. a global tag at 20 becomes an opening tag at 20 and a closing tag at 21, with the caret
    // at 21, between them.
    m_textView.setSelectedRange(Range{location + 1, 0});
}

// ---- Commands behind a confirmation sheet

QMessageBox *WindowTagCommands::beginSheet(const QString &titleKey, const QString &messageKey,
                                           void (WindowTagCommands::*didEnd)(int returnCode))
{
    // One question at a time: the open sheet stays.
    if (!m_sheet)
        m_sheet = ConfirmationSheet::begin(&m_textView, titleKey, messageKey, &m_sheetContext,
                                           [this, didEnd](int returnCode) { (this->*didEnd)(returnCode); });
    // A second command while a sheet is open gets that sheet back, and its own end handler is not
    // installed.
    return m_sheet;
}

QMessageBox *WindowTagCommands::automaticallyInsertLanguageTags()
{
    // The two keys give the sheet's title and message; the handler runs when the sheet ends.
    return beginSheet(QStringLiteral("ConfirmAutomaticallyInsertLanguageTagsTitle"),
                      QStringLiteral("ConfirmAutomaticallyInsertLanguageTagsMessage"),
                      &WindowTagCommands::automaticallyInsertLanguageTagsSheetDidEnd);
}

void WindowTagCommands::automaticallyInsertLanguageTagsSheetDidEnd(int returnCode)
{
    // Only the default button confirms; any other return code does nothing.
    if (returnCode != ConfirmationSheet::DefaultReturn)
        return;
    // Language tags are inserted for the active voices' languages, detected with this window's
    // language identifier when it has one and the standard identifier otherwise.
    m_rangeCommands->insertLanguageTags(activeLanguageCodes(), m_languageIdentifier
                                                                   ? *m_languageIdentifier
                                                                   : platform::LanguageIdentifier::standard());
}

QMessageBox *WindowTagCommands::removeAllTags()
{
    // The end handler checks the editing setting again before removing anything.
    return beginSheet(QStringLiteral("ConfirmRemoveAllTagsTitle"), QStringLiteral("ConfirmRemoveAllTagsMessage"),
                      &WindowTagCommands::removeAllTagsSheetDidEnd);
}

void WindowTagCommands::removeAllTagsSheetDidEnd(int returnCode)
{
    // The settings may have forbidden editing while the sheet was open.
    if (returnCode == ConfirmationSheet::DefaultReturn && isTextEditingAllowed())
        m_rangeCommands->removeAllTags();
}

// ---- Menu commands

const QStringList &WindowTagCommands::commandNames()
{
    // Built once and shared by every window.
    static const QStringList names{AutomaticallyInsertLanguageTagsCommand, RemoveAllTagsCommand,
                                   InsertControlTagCommand, ChangeTagsEnabledStateCommand};
    return names;
}

void WindowTagCommands::performCommand(const QString &command, QObject *sender)
{
    if (command == AutomaticallyInsertLanguageTagsCommand) {
        automaticallyInsertLanguageTags();
    } else if (command == RemoveAllTagsCommand) {
        removeAllTags();
    } else if (command == InsertControlTagCommand) {
        // The menu item's data holds a tag class name; a sender that is not an action, or an
        // unknown name, inserts nothing. The tag starts with an empty value.
        const auto *item = qobject_cast<const QAction *>(sender);
        const ControlTagClass *tagClass = item ? ControlTagClass::named(item->data().toString()) : nullptr;
        if (tagClass && ControlTagFactory::isInsertableClass(*tagClass))
            insertTagOfClass(*tagClass, TagValue(), isEditedAfterInsertion(*tagClass));
    } else if (command == ChangeTagsEnabledStateCommand) {
        // Toggles: tags enabled gives 1, which setTagsEnabledState turns into disabled; disabled,
        // or no director, gives 0, which enables them.
        const std::shared_ptr<TagsStateDirector> director = m_document.tagsStateDirector();
        // The check box's states: 1 means tags disabled.
        setTagsEnabledState(director && director->isTagsEnabled() ? 1 : 0);
    }
}

bool WindowTagCommands::validateCommand(QAction *item) const
{
    const QString command = platform::MenuCommands::command(item);
    // A window with no reading hook counts as not reading; every tag command below is refused
    // while reading.
    const bool reading = m_hooks.isReading && m_hooks.isReading();
    if (command == RemoveAllTagsCommand)
        return !reading && m_document.isEditing() && TagsAnalysis::hasAnyTag(m_document.textStorage().realStorage()) &&
               isTextEditingAllowed();
    if (command == InsertControlTagCommand)
        return m_textView.isEditable() && !reading;
    if (command == ChangeTagsEnabledStateCommand) {
        const std::shared_ptr<TagsStateDirector> director = m_document.tagsStateDirector();
        // Validation also makes the item a check box showing whether tags are enabled.
        item->setCheckable(true);
        item->setChecked(director && director->isTagsEnabled());
        return m_document.isEditing() && !reading;
    }
    // Commands not listed here, the language-tags command among them, are always enabled.
    return true;
}

// ---- Tags state

void WindowTagCommands::setTagsEnabledState(int state)
{
    // Without a director the state is not stored, but the tag images are still redrawn and the
    // change hook still runs.
    if (const std::shared_ptr<TagsStateDirector> director = m_document.tagsStateDirector())
        director->setIsTagsEnabled(state != 1);
    updateTagsInDocument();
    if (m_hooks.tagsEnabledStateDidChange)
        m_hooks.tagsEnabledStateDidChange();
}

void WindowTagCommands::prepareDocumentForSpeechOrExport()
{
    // Repairs local tags before the text is spoken or exported: pairs whose halves stand in the
    // wrong order swap their scopes, and halves with no partner become global, all in one undo
    // step named by the scope key.
    TextStorage &storage = m_document.textStorage();
    std::vector<InverseTagsPair> inverse;
    platform::IndexSet broken;
    TagsAnalysis::getInverseTags(storage.realStorage(), &inverse, &broken);
    // A text with no inverse pair and no broken tag is left alone, with no undo step made.
    if (inverse.empty() && broken.isEmpty())
        return;
    EditorTextChanges edits(storage, m_textView, ControlTag::ScopeUndoActionNameKey);
    QList<Range> changed;
    for (const InverseTagsPair &pair : inverse) {
        // The pair is reported as (opening, closing); the tag marked closing stands first.
        const auto earlier = TagsAnalysis::controlTagAt(storage.realStorage(), pair.closingLocation);
        const auto later = TagsAnalysis::controlTagAt(storage.realStorage(), pair.openingLocation);
        if (!earlier || !later)
            continue;
        earlier->setScopeType(ControlTagScopeLocalBegin);
        later->setScopeType(ControlTagScopeLocalEnd);
        edits.noteAttributesChange(Range{pair.closingLocation, 1});
        edits.noteAttributesChange(Range{pair.openingLocation, 1});
        edits.noteChange();
        // Both locations are kept so their layout can be redone after every change is made.
        changed << Range{pair.closingLocation, 1} << Range{pair.openingLocation, 1};
    }
    const std::vector<uint64_t> locations = broken.indexes();
    // The broken tags are visited from the last location to the first.
    for (auto it = locations.rbegin(); it != locations.rend(); ++it) {
        const auto tag = TagsAnalysis::controlTagAt(storage.realStorage(), *it);
        if (!tag)
            continue;
        edits.noteAttributesChange(Range{*it, 1});
        tag->setScopeTypeWithUndoInvocation(ControlTagScopeGlobal);
        edits.noteChange();
        changed << Range{*it, 1};
    }
    // The tags changed their look, not their characters: lay them out again.
    for (const Range range : std::as_const(changed))
        storage.edited(platform::TextStorage::EditedAttributes, range, 0);
}

void WindowTagCommands::updateTagImages(const AttributedString &text)
{
    // Every control tag in the whole text is redrawn.
    TagsAnalysis::enumerateControlTags(text, Range{0, text.length()}, false,
                                       [](const std::shared_ptr<ControlTag> &tag, uint64_t, bool &) { tag->updateImage(); });
}

void WindowTagCommands::updateTagsInDocument()
{
    TextStorage &storage = m_document.textStorage();
    // New images alone are not drawn until the layout is invalidated.
    updateTagImages(storage.realStorage());
    storage.invalidateTextLayout();
}

void WindowTagCommands::redrawTagsOfTemplate(const CustomTagTemplate *tagTemplate)
{
    m_rangeCommands->redrawTagsOfTemplate(tagTemplate);
}

// ---- Settings

bool WindowTagCommands::isTextEditingAllowed() const
{
    // Without an app controller text editing counts as not allowed.
    AppController *app = AppController::appController();
    return app && app->settingsController()->isTextEditingAllowed();
}

QStringList WindowTagCommands::activeLanguageCodes() const
{
    QStringList codes;
    AppController *app = AppController::appController();
    // No app controller or voices manager gives an empty list of language codes.
    VoicesManager *voices = app ? app->voicesManager() : nullptr;
    if (!voices)
        return codes;
    for (const TTSLanguagePtr &language : voices->activeLanguages())
        codes << language->languageCode();
    return codes;
}

} // namespace orvane
