#pragma once
// Whether the document window's reading, toolbar and mode commands may run now,
// and the titles, labels and images that go with their items. The rules are
// tables over a few facts about the window (ValidationState); the tables are pure
// functions, the facts are gathered from the window each time, with the
// text-wide facts cached until the next edit of the text.
//
// Terms: "reading here" is this window being read in state Playing, Rewind or
// Forward; "text ahead" and "text behind" mean that the text after (before) the
// selection's location holds a character that is not a tag; "has text" that the
// whole text holds one.
#include "speech/SpeechController.h"

#include <QList>
#include <QString>

#include <optional>

class QAction;

namespace orvane {

class MainWindowController;
class MainWindowCustomToolbarItem;

struct ValidationState {
    /// This window is the speech engine's delegate.
    bool isReader = false;
    /// The engine's state (whoever reads).
    SpeechControllerState state = SpeechControllerStateStopped;
    bool hasText = false;
    bool textAhead = false;
    bool textBehind = false;
    /// The selection starts at location 0.
    bool selectionAtStart = true;
    /// The document is in edit mode.
    bool editing = false;
    /// The settings allow text editing.
    bool editingAllowed = true;
    bool animationInProgress = false;
    bool hasChapterTag = false;
    bool hasAnyTag = false;

    /// Reader in state Playing, Rewind or Forward.
    bool readingHere() const;
    /// Reader in any state but Stopped.
    bool busyHere() const;
    /// Reader in state Rewind or RewindWithoutReading.
    bool rewindingHere() const;
};

/// What a toolbar item shows after validation.
struct ToolbarItemValidation {
    bool enabled = true;
    /// Keys of the texts to set; empty: leave them.
    QString labelKey;
    QString toolTipKey;
    /// For the groups: the enabled state of each segment; empty: leave them.
    QList<bool> segmentsEnabled;
    /// For the play group: the image of the play segment ("play" or "pause"); empty: leave it.
    QString playSegmentImage;
};

class WindowCommandValidation {
public:
    /// Toolbar item identifiers.
    static inline const QString PlayStopComplexItem = QStringLiteral("PlayStopComplexToolbarItemIdentifier");
    static inline const QString RewindItem = QStringLiteral("RewindToolbarItemIdentifier");
    static inline const QString PlayOrStopItem = QStringLiteral("PlayOrStopToolbarItemIdentifier");
    static inline const QString ForwardItem = QStringLiteral("ForwardToolbarItemIdentifier");
    static inline const QString ParagraphComplexItem = QStringLiteral("ParagraphComplexToolbarItemIdentifier");
    static inline const QString GotoPrevParagraphItem = QStringLiteral("GotoPrevParagraphToolbarItemIdentifier");
    static inline const QString GotoNextParagraphItem = QStringLiteral("GotoNextParagraphToolbarItemIdentifier");
    static inline const QString ChapterListItem = QStringLiteral("ChapterListToolbarItemIdentifier");
    static inline const QString ExportToiTunesItem = QStringLiteral("ExportToiTunesToolbarItemIdentifier");
    static inline const QString ToggleEditModeItem = QStringLiteral("ToggleEditModeToolbarItemIdentifier");
    static inline const QString InsertReplaceTagsItem = QStringLiteral("InsertReplaceTagsToolbarItemIdentifier");

    /// The command table: whether an item running `command` is enabled, and the key
    /// of its title (empty: keep it). None when the command is not in the table.
    static std::optional<bool> validateCommand(const QString &command, const ValidationState &state,
                                               QString *titleKey = nullptr);
    /// The toolbar table.
    static ToolbarItemValidation validateToolbarItem(const QString &identifier, const ValidationState &state);

    explicit WindowCommandValidation(MainWindowController &window);

    /// The facts of the window now.
    ValidationState state();
    /// The text changed: the text-wide facts are worked out again when next asked.
    void textDidChange();

    /// Validates a menu item (or a temporary one) of the table's commands,
    /// retitling it; none for other commands.
    std::optional<bool> validateUserInterfaceItem(QAction *item);
    /// Validates a toolbar item and applies its labels, segments and images.
    bool validateToolbarItem(MainWindowCustomToolbarItem &item);

private:
    MainWindowController &m_window;
    std::optional<bool> m_hasChapterTag;
    std::optional<bool> m_hasAnyTag;
};

} // namespace orvane
