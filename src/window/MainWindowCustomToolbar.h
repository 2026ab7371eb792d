#pragma once
// The document window's toolbar: a row of MainWindowCustomToolbarItems, each shown
// with its control (or its image as a button) and its label under it, or, in the
// labels-only display mode, as clickable labels (a group as one label per
// sub-item). Spaces are items with the platform's space identifiers. In the
// labels-only mode the paragraph group's own label, palette label and tool tip are
// blank; in every other mode they are its localized texts.
//
// The toolbar owns its items; the window's toolbar controller makes them and puts
// them in (setItems) and validates them after every change that may enable or
// disable one.
#include <QList>
#include <QString>
#include <QStringList>
#include <QToolBar>

namespace orvane {

class MainWindowCustomToolbarItem;

class MainWindowCustomToolbar : public QToolBar {
    Q_OBJECT
public:
    /// Display modes, in the platform's numbering.
    enum DisplayMode { DisplayModeDefault = 0, DisplayModeIconAndLabel = 1, DisplayModeIconOnly = 2, DisplayModeLabelOnly = 3 };

    static inline const QString FlexibleSpaceItemIdentifier = QStringLiteral("NSToolbarFlexibleSpaceItem");
    static inline const QString SpaceItemIdentifier = QStringLiteral("NSToolbarSpaceItem");
    static inline const QString ParagraphComplexItemIdentifier = QStringLiteral("ParagraphComplexToolbarItemIdentifier");

    explicit MainWindowCustomToolbar(const QString &identifier, QWidget *parent = nullptr);
    ~MainWindowCustomToolbar() override;

    /// The toolbar's identifier; its configuration is stored under it.
    QString identifier() const { return m_identifier; }

    /// Replaces the items (the toolbar owns them from now on; the old ones are deleted).
    void setItems(const QList<MainWindowCustomToolbarItem *> &items);
    const QList<MainWindowCustomToolbarItem *> &items() const { return m_items; }
    QStringList itemIdentifiers() const;
    /// The first item with `identifier`; null when none.
    MainWindowCustomToolbarItem *itemWithIdentifier(const QString &identifier) const;
    /// The paragraph group; null when the toolbar does not hold it.
    MainWindowCustomToolbarItem *paragraphComplexItem() const;

    int displayMode() const { return m_displayMode; }
    /// Shows every item in `mode`, then relabels the paragraph group.
    void setDisplayMode(int mode);

    /// Validates every item (each asks its target).
    void validateVisibleItems();

signals:
    /// The user asked to customise the toolbar (its context menu).
    void customizationRequested();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void rebuild();

    QString m_identifier;
    QList<MainWindowCustomToolbarItem *> m_items;
    QList<QAction *> m_itemActions;
    int m_displayMode = DisplayModeIconAndLabel;
};

} // namespace orvane
