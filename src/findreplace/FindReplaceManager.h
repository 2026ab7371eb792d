#pragma once
// The tag find/replace engine. It finds every occurrence of a find pattern (text
// and control tags) in a document's text, works out which partner tags a
// replacement would leave alone, and replaces all occurrences by fresh copies of
// a replace pattern in one change, which the document's editor records as one
// undo step. It is also the owner (TagsContainer) of the tags in the palette's
// two fields, with an undo manager and a tag director of its own.
//
// Patterns: the first local pair of a pattern (its first opening tag and the
// first later closing tag of the same id) decides its kind. A pattern without a
// pair, or whose pair encloses at least one character, is continuous: it matches
// exactly its own characters (case-insensitively) and tags (equal class, scope
// and value). A pattern whose first pair is empty is enclosing: it matches its
// text before and through the opening tag, anything, then the partner of that
// opening tag followed by the rest of the pattern. Replaced by an enclosing
// pattern, each match keeps what its pair encloses (or, without a pair, the
// whole match) and gets new tags around it.
//
// Main thread only.
#include "findreplace/FindReplacePalette.h"
#include "findreplace/FindReplaceTextEditor.h"
#include "findreplace/TagsMatchRange.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/IndexSet.h"
#include "tags/TagsContainer.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace orvane {

class Document;

class FindReplaceManager : public TagsContainer {
public:
    static inline const QString WillReplaceTagsNotification =
        QStringLiteral("FindReplaceManagerWillReplaceTagsNotification");
    static inline const QString DidReplaceTagsNotification =
        QStringLiteral("FindReplaceManagerDidReplaceTagsNotification");
    static inline const QString ReplacedTagsCountKey = QStringLiteral("ReplacedTagsCountKey");
    static inline const QString TargetDocumentKey = QStringLiteral("kReplaceTagsTargetDocumentKey");

    /// The editor of a document's text; null when it has no document window.
    using TextEditorProvider = std::function<std::unique_ptr<FindReplaceTextEditor>(Document &document)>;
    using PaletteFactory = std::function<std::unique_ptr<FindReplacePalette>(FindReplaceManager &manager)>;

    FindReplaceManager();
    ~FindReplaceManager() override;
    FindReplaceManager(const FindReplaceManager &) = delete;
    FindReplaceManager &operator=(const FindReplaceManager &) = delete;

    // ---- Owner of the fields' tags (TagsContainer)

    std::shared_ptr<TagsStateDirector> tagsStateDirector() const override { return m_director; }
    platform::UndoManager *undoManager() const override { return m_undoManager.get(); }
    QList<std::shared_ptr<CustomTagTemplate>> customTagTemplates() const override { return m_templates; }
    /// Binds the templates to this director and inserts them at the indexes, undoably.
    /// Nothing happens for an empty index set or when the counts differ.
    void insertCustomTagTemplates(const QList<std::shared_ptr<CustomTagTemplate>> &templates,
                                  const platform::IndexSet &indexes, const QString &undoActionNameKey) override;
    /// Removes the templates at the indexes, undoably.
    void removeCustomTagTemplatesAtIndexes(const platform::IndexSet &indexes);

    // ---- The palette

    /// How the palette is made; set once by the window layer.
    static void setPaletteFactory(PaletteFactory factory);
    /// The palette, made on first use (null when no factory is set).
    FindReplacePalette *findReplaceWindowController();
    /// The palette when it has been made.
    FindReplacePalette *existingFindReplaceWindowController() const { return m_palette.get(); }

    // ---- Replace-all

    /// How the editor of a document is found: this manager's own provider, else
    /// the one the window layer sets for all; without one nothing is replaced.
    void setTextEditorProvider(TextEditorProvider provider) { m_editorProvider = std::move(provider); }
    static void setDefaultTextEditorProvider(TextEditorProvider provider);
    /// Replaces every match of `findString` in `document`'s text by a fresh copy of
    /// `replaceString` as one change of its editor. Posts the will- and
    /// did-replace notifications (the latter with the number replaced) and returns
    /// the number of matches replaced: 0 when nothing matched, the document has
    /// no editor or the editor refused.
    uint64_t performReplaceOperationForDocument(Document &document, const platform::AttributedString &findString,
                                                const platform::AttributedString &replaceString);

    // ---- The steps of a replace-all

    /// The pattern's own match: the whole pattern with its first local pair.
    static TagsMatchRange patternMatchRange(const platform::AttributedString &pattern);
    /// False when the pattern's first local pair is empty (it encloses).
    static bool isContinuousPattern(const platform::AttributedString &pattern);
    /// Every match of `searchString` in `text`, in text order, never overlapping.
    static QList<TagsMatchRange> tagsMatchedRangesInAttributedString(const platform::AttributedString &text,
                                                                     const platform::AttributedString &searchString);
    /// The local tags of `text` whose partner lies in the replaced parts of the
    /// matches while they lie outside (or the other way round): they would lose
    /// their other half. The replaced parts are the whole matches for a continuous
    /// replacement, the parts through the opening and from the closing tag for an
    /// enclosing one.
    static platform::IndexSet locationsOfLocalTagsBindedWithTagsPlacedInMatchRanges(
        const QList<TagsMatchRange> &matches, const platform::AttributedString &text, bool continuousReplace);

    /// One change of the replace-all: `range` of the text becomes `piece`.
    struct Edit {
        platform::Range range;
        platform::AttributedString piece;
    };
    /// Appends a removal (an empty piece) for each index of `indexes` inside
    /// `range`, in ascending order; returns how many it appended.
    static uint64_t countOfTagsToRemoveAtIndexes(const platform::IndexSet &indexes, platform::Range range,
                                                 std::vector<Edit> &edits);
    /// A copy of the pattern whose tags are fresh copies bound to `container`'s
    /// director: new ids for global tags and for pairs complete in the pattern
    /// (both tags of a pair share one id and one value box); a half without its
    /// partner keeps its id.
    static platform::AttributedString
    makeMutableAttributedStringCopyReplacingControlTagsWithCopies(const platform::AttributedString &pattern,
                                                                  TagsContainer &container);
    /// Gives `piece` the formatting of `text` at `location` (its last character
    /// at or past the end); tags stay tags.
    static void setAttributesFromString(const platform::AttributedString &text, uint64_t location,
                                        platform::AttributedString &piece);
    /// The edits that replace every match of a replace-all, in text order.
    static std::vector<Edit> replacementEdits(const platform::AttributedString &text,
                                              const QList<TagsMatchRange> &matches,
                                              const platform::AttributedString &replaceString, TagsContainer &target);

private:
    std::unique_ptr<platform::UndoManager> m_undoManager;
    std::shared_ptr<TagsStateDirector> m_director;
    QList<std::shared_ptr<CustomTagTemplate>> m_templates;
    std::unique_ptr<FindReplacePalette> m_palette;
    TextEditorProvider m_editorProvider;
};

} // namespace orvane
