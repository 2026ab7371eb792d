#pragma once
// The document window's toolbar: its items (the play control, the paragraph
// jumps, the chapter list, export, edit mode, insert-and-replace tags), the default
// and the allowed sets, the arrangement the user chose (kept in the settings under
// the toolbar's identifier and shared by every document window), the
// customisation dialog, and the validation of the items, which follows the rules
// of WindowCommandValidation.
//
// Items run their commands through the window's controller (the application's
// when the window has none); an item whose command nobody implements stays
// disabled.
#include "platform/appkit/CommandTarget.h"
#include "window/MainWindowCustomToolbarItem.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <variant>

class QMenu;
class QToolButton;

namespace orvane {

class MainWindowController;
class MainWindowCustomToolbar;
class SegmentedControl;
class ToolbarCustomizationDialog;

class WindowToolbarController : public QObject, public platform::CommandTarget, public ToolbarItemValidator {
    Q_OBJECT
public:
    static inline const QString ToolbarIdentifier = QStringLiteral("DocumentWindowToolbar");
    /// The settings key of the arrangement: the platform's toolbar autosave key.
    static inline const QString ConfigurationKey = QStringLiteral("NSToolbar Configuration DocumentWindowToolbar");
    static inline const QString ItemIdentifiersKey = QStringLiteral("TB Item Identifiers");
    static inline const QString DisplayModeKey = QStringLiteral("TB Display Mode");
    /// Posted (object: null) when the arrangement changed, so that every window follows.
    static inline const QString ConfigurationDidChangeNotification =
        QStringLiteral("OrvaneDocumentWindowToolbarConfigurationDidChangeNotification");

    explicit WindowToolbarController(MainWindowController &window);
    ~WindowToolbarController() override;

    static const QStringList &defaultItemIdentifiers();
    static const QStringList &allowedItemIdentifiers();

    /// The toolbar (owned by the window once it was put in place).
    MainWindowCustomToolbar *toolbar() const;
    /// A new item for a top-level identifier of the table; null for any other.
    MainWindowCustomToolbarItem *itemForItemIdentifier(const QString &identifier);

    /// Revalidates every item.
    void validateVisibleItems();
    /// Closes open menus and the customisation dialog, then revalidates.
    void updateToolbarItems();
    /// Shows the edit-mode button's state (its image).
    void setEditModeButtonState(bool editing);
    bool editModeButtonState() const { return m_editModeState; }

    /// Opens the customisation dialog on the window (one at a time).
    void runCustomizationPalette();
    ToolbarCustomizationDialog *customizationDialog() const;
    /// Applies and stores an arrangement (as the dialog does when accepted).
    void setConfiguration(const QStringList &identifiers, int displayMode);
    /// The stored arrangement, cleaned of unknown items; the default set when none is stored.
    static QStringList storedItemIdentifiers();
    static int storedDisplayMode();

    /// The chapter list's pop-up button and menu.
    QToolButton *chapterListPopUpButton() const;

    // CommandTarget: the items' commands, through the window.
    bool respondsToCommand(const QString &command) const override;
    bool validateUserInterfaceItem(QAction *item) override;
    void performCommand(const QString &command, QObject *sender) override;

    // ToolbarItemValidator.
    bool validateToolbarItem(MainWindowCustomToolbarItem &item) override;

private:
    /// What an item shows: an image (as a button) or a control; nothing is refused.
    using ItemContent = std::variant<std::monostate, QIcon, QWidget *>;
    MainWindowCustomToolbarItem *toolbarItem(const QString &identifier, const QString &labelKey,
                                             const QString &paletteKey, const QString &toolTipKey,
                                             const ItemContent &content, const QString &action, QMenu *menu = nullptr);
    MainWindowCustomToolbarItemGroup *toolbarItemGroup(const QString &identifier, SegmentedControl *control,
                                                       const QList<MainWindowCustomToolbarItem *> &subitems);
    MainWindowCustomToolbarItem *chapterListItem();
    void applyStoredConfiguration();
    static QString paletteLabelFor(const QString &identifier);
    static QIcon imageFor(const QString &identifier);

    MainWindowController &m_window;
    QPointer<MainWindowCustomToolbar> m_toolbar;
    QPointer<QToolButton> m_chapterButton;
    QPointer<ToolbarCustomizationDialog> m_dialog;
    bool m_editModeState = false;
};

} // namespace orvane
