#pragma once
// The document window's edits of the tags in its text. Every change is made
// through the editor (ask, change the text storage, announce; EditorTextChanges)
// so that undo, redo and every observer follow, and every command is one undo
// step under its own name:
//
// - insertion of a global tag at the caret, or of a local pair around the
//   selection, for the tags panel and the Insert Tag menu; insertion of a global
//   tag for a palette entry dropped on the text;
// - removal of tags by id (a tag and its partner), of the partners of local tags
//   caught in a deletion, of every tag, and of the custom tags of a template;
// - conversion of a local pair into one global tag and back (for the tag editors,
//   whose delegate this is);
// - automatic language tags and the removal of all tags, each behind a
//   confirmation sheet;
// - the repair of inverted and broken pairs before reading;
// - the tags-enabled switch and the redrawing of tags.
//
// Main thread only.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Range.h"
#include "tags/ControlTagScope.h"
#include "platform/appkit/Popover.h"
#include "tags/TagEditingViewControllerDelegate.h"
#include "tags/TagValueContainer.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMessageBox;

namespace orvane {

namespace platform {
class LanguageIdentifier;
class Popover;
class TextAttachmentCell;
} // namespace platform

class ControlTag;
class ControlTagClass;
class CustomTagTemplate;
class Document;
class DocumentEditingTextView;
class TagEntity;
class TagRangeCommands;

class WindowTagCommands : public TagEditingViewControllerDelegate {
public:
    /// What the window tells these commands, or is told by them.
    struct Hooks {
        /// Tags were switched on or off: what is prepared for reading is stale.
        std::function<void()> tagsEnabledStateDidChange;
        /// Whether this window is being read; the commands that change many tags wait.
        std::function<bool()> isReading;
    };

    /// Works on `document`'s text through `textView`; both outlive this object.
    WindowTagCommands(Document &document, DocumentEditingTextView &textView);
    ~WindowTagCommands() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    /// The language identifier of the automatic language tags (not owned); null:
    /// the application's.
    void setLanguageIdentifier(const platform::LanguageIdentifier *identifier) { m_languageIdentifier = identifier; }

    // ---- Insertion

    /// At the editor's selection: one global tag when the selection is empty or the
    /// class forms no pairs (a selection stays, after the tag), else a local pair
    /// around the selection, both tags sharing one id and one value. With
    /// `doEdit`, the tag's editor opens on it (the opening tag of a pair). The
    /// inserted (opening) tag, or null when nothing was inserted.
    std::shared_ptr<ControlTag> insertTagOfClass(const ControlTagClass &tagClass, const TagValue &value, bool doEdit);
    /// A palette entry chosen for insertion: insertTagOfClass with the entry's class
    /// and value, the editor opening unless the class is one that is not edited
    /// after insertion. Entries of other classes are ignored.
    void controlTagShouldBeAdded(const TagEntity &entity);
    /// Inserts, at the editor's selection, a global tag of the entry's class holding
    /// the entry's value (a dropped palette entry), and opens its editor unless the
    /// class is one that is not edited after insertion. An entry whose value does
    /// not fit its class inserts nothing. The inserted tag, or null.
    std::shared_ptr<ControlTag> addControlTagEntity(const TagEntity &entity);

    // ---- Tag editors

    /// Opens the editor of the tag at `location` as a click on it does.
    void openTagEditorAt(uint64_t location);
    /// A click on a tag's cell at `rect` (the editor's viewport coordinates): closes
    /// an editor popover still open, gives the tag's editor the tag, makes this its
    /// delegate and shows it in a new popover below the tag.
    void tagCellClicked(platform::TextAttachmentCell *cell, uint64_t location, const QRectF &rect);
    /// Closes the tag editor's popover when one is shown.
    void closeTagEditorPopover();
    /// The tag editor's popover shown now, or null.
    platform::Popover *tagEditorPopover() const { return m_popover.data(); }
    void tagEditingViewControllerNeedRemoveTagWithId(TagEditingViewController &editor, const QString &tagId) override;
    void tagEditingViewControllerNeedConvertTagToGlobal(TagEditingViewController &editor, bool toGlobal,
                                                        const QString &tagId) override;

    // ---- Removal

    /// Removes every tag whose id is in `tagIds`.
    void removeTagsWithIds(const QSet<QString> &tagIds);
    /// Removes every custom tag made from `tagTemplate`, as one undo step.
    void removeTagsOfTemplate(const CustomTagTemplate *tagTemplate);

    // Partners of deleted local tags: between the editor's will-delete and
    // did-delete reports, every range it is about to replace is searched for local
    // tags; afterwards the tags with those ids that are still in the text (the
    // partners) are removed.
    void beginCollectingDeletedTags();
    void collectDeletedTags(platform::Range range);
    void endCollectingDeletedTags();
    bool isCollectingDeletedTags() const { return m_textCharactersWillBeDeleted; }
    const QSet<QString> &deletedTagsIds() const { return m_deletedTagsIds; }

    // ---- Scope

    /// `toGlobal`: the local pair of the id becomes one global tag at the place of
    /// its first tag. Otherwise the global tag of the id becomes an empty local
    /// pair with the caret between its tags.
    void convertTagScope(bool toGlobal, const QString &tagId);

    // ---- Commands behind a confirmation sheet

    /// Asks, then replaces the language tags of the selection (or of the whole
    /// text) by those that language detection finds among the active languages.
    QMessageBox *automaticallyInsertLanguageTags();
    /// The sheet's end: acts on the default return code only.
    void automaticallyInsertLanguageTagsSheetDidEnd(int returnCode);
    /// Asks, then removes every tag.
    QMessageBox *removeAllTags();
    /// The sheet's end: acts on the default return code, while the settings allow editing.
    void removeAllTagsSheetDidEnd(int returnCode);

    // ---- Menu commands of the window

    /// The commands these answer: "automaticallyInsertLanguageTags:",
    /// "removeAllTags:", "insertControlTag:" (the item's data names the class) and
    /// "changeTagsEnabledState:".
    static const QStringList &commandNames();
    void performCommand(const QString &command, QObject *sender);
    /// Whether `item`'s command may run now; the tags-enabled item is checked
    /// while tags are enabled.
    bool validateCommand(QAction *item) const;

    // ---- Tags state

    /// The tags panel's check box: state 1 disables the tags, any other enables them.
    void setTagsEnabledState(int state);
    /// Before reading or exporting: an inverted pair (closing tag first) is turned
    /// round, and each local tag without partner becomes global (undoably).
    void prepareDocumentForSpeechOrExport();

    /// Every tag redraws its image, and the whole text is laid out again.
    void updateTagsInDocument();
    /// Every custom tag of the template redraws, and their stretch is laid out again.
    void redrawTagsOfTemplate(const CustomTagTemplate *tagTemplate);
    /// Every tag of `text` redraws its image (nothing is laid out).
    static void updateTagImages(const platform::AttributedString &text);

private:
    /// A new tag of the class bound to the document's director; null for a class the window does not insert.
    std::shared_ptr<ControlTag> makeTag(const ControlTagClass &tagClass, const TagValue &value, ControlTagScope scope);
    void removeTags(const QSet<QString> &tagIds, const QString &actionNameKey);
    void insertLocalPair(const ControlTagClass &tagClass, const TagValue &value, platform::Range selection,
                         std::shared_ptr<ControlTag> &inserted);
    void convertToGlobal(const QString &tagId, const std::vector<uint64_t> &locations);
    void convertToLocal(const QString &tagId, uint64_t location);
    QMessageBox *beginSheet(const QString &titleKey, const QString &messageKey,
                            void (WindowTagCommands::*didEnd)(int returnCode));
    bool isTextEditingAllowed() const;
    QStringList activeLanguageCodes() const;

    Document &m_document;
    DocumentEditingTextView &m_textView;
    std::unique_ptr<TagRangeCommands> m_rangeCommands;
    Hooks m_hooks;
    const platform::LanguageIdentifier *m_languageIdentifier = nullptr;
    QSet<QString> m_deletedTagsIds;
    bool m_textCharactersWillBeDeleted = false;
    /// The shared editors this window is the delegate of; released when it goes.
    QSet<TagEditingViewController *> m_editors;
    /// Receives the sheets' answers; gone with this object, so a late answer is dropped.
    QObject m_sheetContext;
    QPointer<QMessageBox> m_sheet;
    QPointer<platform::Popover> m_popover; // the tag editor shown now
};

} // namespace orvane
