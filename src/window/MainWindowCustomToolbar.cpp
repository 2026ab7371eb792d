/*
 * Builds the document window's toolbar as one QToolBar widget per item. Spaces become plain spacer
 * widgets; every other item becomes a ToolbarItemWidget, which is built for the current display
 * mode and redrawn from its item each time the item emits changed. setItems adopts the items and
 * builds once. setDisplayMode rebuilds only when the mode really changes, sets the paragraph
 * group's texts and then validates every item. Each rebuild first takes the items' controls back
 * out of the old frames, so the controls outlive the widgets that showed them.
 */
#include "window/MainWindowCustomToolbar.h"

#include "platform/foundation/Localization.h"
#include "window/MainWindowCustomToolbarItem.h"
#include "window/SegmentedControl.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

using platform::localized;

namespace {

constexpr int FixedSpaceWidth = 16;
constexpr int LabelPointSize = 8;

QLabel *makeLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = label->font();
    font.setPointSize(LabelPointSize);
    label->setFont(font);
    return label;
}

/// One item as the toolbar shows it in the current display mode.
class ToolbarItemWidget : public QWidget {
public:
    // Labels-only mode gets text buttons. Every other mode shows the control or an image button,
    // with a caption in every mode except icon-only; Default and IconAndLabel both get one. The
    // first refresh fills in the texts, icon and enabled state.
    ToolbarItemWidget(MainWindowCustomToolbarItem &item, int displayMode) : m_item(item), m_mode(displayMode)
    {
        setObjectName(item.itemIdentifier());
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(3, 0, 3, 0);
        column->setSpacing(1);
        if (displayMode == MainWindowCustomToolbar::DisplayModeLabelOnly)
            buildLabelButtons(column);
        else
            buildContent(column, displayMode != MainWindowCustomToolbar::DisplayModeIconOnly);
        connect(&item, &MainWindowCustomToolbarItem::changed, this, [this] { refresh(); });
        refresh();
    }

private:
    // Adding the item's own control to the column makes this frame its parent, which is why
    // rebuild takes it back before deleting frames. An image item gets a tool button that passes
    // itself as the sender of the item's action.
    void buildContent(QVBoxLayout *column, bool withLabel)
    {
        QWidget *content = m_item.view();
        if (!content) {
            auto *button = new QToolButton;
            button->setObjectName(m_item.itemIdentifier() + QStringLiteral("Button"));
            button->setAutoRaise(true);
            button->setIconSize(QSize(24, 24));
            connect(button, &QToolButton::clicked, &m_item, [this, button] { m_item.performAction(button); });
            m_imageButton = button;
            content = button;
        }
        column->addWidget(content, 0, Qt::AlignHCenter);
        if (!withLabel)
            return;
        auto *group = qobject_cast<MainWindowCustomToolbarItemGroup *>(&m_item);
        auto *segments = qobject_cast<SegmentedControl *>(m_item.view());
        // The paragraph group carries its localized label outside labels-only mode, so it gets the
        // single caption below rather than per-segment captions.
        if (group && m_item.label().isEmpty() && segments) {
            // A group without a label of its own shows its sub-items' labels under
            // their segments.
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(1);
            for (int i = 0; i < group->subitems().size(); ++i) {
                QLabel *label = makeLabel(QString());
                // Caption i takes segment i's width, so each text sits under its own segment.
                label->setFixedWidth(int(segments->widthForSegment(i)));
                m_subLabels << label;
                row->addWidget(label);
            }
            column->addLayout(row);
        } else {
            m_label = makeLabel(QString());
            column->addWidget(m_label, 0, Qt::AlignHCenter);
        }
    }

    // A group gets one text button per sub-item (three sub-items give three buttons); a plain item
    // gets one. Each button runs its own item's action.
    void buildLabelButtons(QVBoxLayout *column)
    {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        auto add = [this, row](MainWindowCustomToolbarItem *item) {
            auto *button = new QToolButton;
            button->setObjectName(item->itemIdentifier() + QStringLiteral("Label"));
            button->setAutoRaise(true);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            connect(button, &QToolButton::clicked, item, [item, button] { item->performAction(button); });
            m_labelButtons << qMakePair(item, button);
            row->addWidget(button);
        };
        if (auto *group = qobject_cast<MainWindowCustomToolbarItemGroup *>(&m_item)) {
            for (MainWindowCustomToolbarItem *sub : group->subitems())
                add(sub);
        } else {
            add(&m_item);
        }
        column->addLayout(row);
        // The control itself is not shown, but stays with the item.
        if (QWidget *view = m_item.view()) {
            view->setParent(this);
            view->hide();
        }
    }

    // Updates only the widgets this build made; null or empty members are skipped, so one method
    // serves every mode.
    void refresh()
    {
        if (m_imageButton) {
            m_imageButton->setIcon(m_item.image());
            m_imageButton->setToolTip(m_item.toolTip());
            m_imageButton->setEnabled(m_item.isEnabled());
        }
        if (m_label)
            m_label->setText(m_item.label());
        if (auto *group = qobject_cast<MainWindowCustomToolbarItemGroup *>(&m_item)) {
            // The loop is bounded by both lists because sub-items set after the build may
            // outnumber the captions made for them.
            for (int i = 0; i < m_subLabels.size() && i < group->subitems().size(); ++i)
                m_subLabels[i]->setText(group->subitems()[i]->label());
        }
        for (const auto &[item, button] : std::as_const(m_labelButtons)) {
            button->setText(item->label());
            button->setToolTip(item->toolTip());
            button->setEnabled(item->isEnabled());
        }
    }

    MainWindowCustomToolbarItem &m_item;
    int m_mode;
    QToolButton *m_imageButton = nullptr;
    QLabel *m_label = nullptr;
    QList<QLabel *> m_subLabels;
    QList<QPair<MainWindowCustomToolbarItem *, QToolButton *>> m_labelButtons;
};

// Only the flexible space stretches; any other identifier gets the fixed 16-pixel gap.
QWidget *makeSpace(const QString &identifier)
{
    auto *space = new QWidget;
    space->setObjectName(identifier);
    if (identifier == MainWindowCustomToolbar::FlexibleSpaceItemIdentifier)
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        space->setFixedWidth(FixedSpaceWidth);
    return space;
}

} // namespace

MainWindowCustomToolbar::MainWindowCustomToolbar(const QString &identifier, QWidget *parent)
    : QToolBar(parent), m_identifier(identifier)
{
    setObjectName(identifier);
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

MainWindowCustomToolbar::~MainWindowCustomToolbar()
{
    // The widgets hold the items' controls: they go first.
    for (QAction *action : std::as_const(m_itemActions)) {
        removeAction(action);
        delete action;
    }
    qDeleteAll(m_items);
}

void MainWindowCustomToolbar::setItems(const QList<MainWindowCustomToolbarItem *> &items)
{
    // Frames are deleted here without taking back their controls, so the old controls go with them
    // before the old items are deleted. An item passed in again would be deleted too, so the list
    // must hold only new items.
    for (QAction *action : std::as_const(m_itemActions)) {
        removeAction(action);
        delete action; // and its widget, with the old items' controls
    }
    m_itemActions.clear();
    qDeleteAll(m_items);
    m_items = items;
    for (MainWindowCustomToolbarItem *item : std::as_const(m_items))
        item->setParent(this);
    rebuild();
    // The mode is unchanged, so this call does not rebuild; it only sets the paragraph texts and
    // validates the new items.
    setDisplayMode(m_displayMode);
}

void MainWindowCustomToolbar::rebuild()
{
    for (QAction *action : std::as_const(m_itemActions)) {
        // The items' controls stay with their items; only the frames go.
        if (auto *widget = qobject_cast<QWidget *>(widgetForAction(action))) {
            for (MainWindowCustomToolbarItem *item : std::as_const(m_items)) {
                if (item->view() && widget->isAncestorOf(item->view()))
                    item->view()->setParent(nullptr);
            }
        }
        removeAction(action);
        delete action;
    }
    m_itemActions.clear();
    for (MainWindowCustomToolbarItem *item : std::as_const(m_items)) {
        const QString identifier = item->itemIdentifier();
        QWidget *widget = nullptr;
        if (identifier == FlexibleSpaceItemIdentifier || identifier == SpaceItemIdentifier)
            widget = makeSpace(identifier);
        else
            widget = new ToolbarItemWidget(*item, m_displayMode);
        // Keeping the actions lets later rebuilds and the destructor find and delete the frames.
        m_itemActions << addWidget(widget);
    }
}

QStringList MainWindowCustomToolbar::itemIdentifiers() const
{
    QStringList identifiers;
    for (const MainWindowCustomToolbarItem *item : m_items)
        identifiers << item->itemIdentifier();
    return identifiers;
}

MainWindowCustomToolbarItem *MainWindowCustomToolbar::itemWithIdentifier(const QString &identifier) const
{
    for (MainWindowCustomToolbarItem *item : m_items) {
        if (item->itemIdentifier() == identifier)
            return item;
    }
    return nullptr;
}

MainWindowCustomToolbarItem *MainWindowCustomToolbar::paragraphComplexItem() const
{
    return itemWithIdentifier(ParagraphComplexItemIdentifier);
}

void MainWindowCustomToolbar::setDisplayMode(int mode)
{
    // Out-of-range modes fall back to Default, so setDisplayMode(7) acts as setDisplayMode(0).
    // Because the comparison comes after clamping, this does not rebuild when the mode is already
    // Default.
    if (mode < DisplayModeDefault || mode > DisplayModeLabelOnly)
        mode = DisplayModeDefault;
    const bool changed = mode != m_displayMode;
    m_displayMode = mode;
    // This must come before the rebuild, because buildContent reads the label. When switching out
    // of labels-only mode, the restored label gives the group a single caption instead of
    // per-segment captions.
    if (MainWindowCustomToolbarItem *paragraph = paragraphComplexItem()) {
        if (mode == DisplayModeLabelOnly) {
            paragraph->setLabel(QString());
            paragraph->setPaletteLabel(QString());
            paragraph->setToolTip(QString());
        } else {
            paragraph->setLabel(localized(QStringLiteral("ComplexParagraphToolbarItemLabel")));
            paragraph->setPaletteLabel(localized(QStringLiteral("ComplexParagraphToolbarItemPaletteLabel")));
            paragraph->setToolTip(localized(QStringLiteral("ComplexParagraphToolbarItemTooltip")));
        }
    }
    if (changed)
        rebuild();
    // Validation runs whether or not a rebuild happened.
    validateVisibleItems();
}

void MainWindowCustomToolbar::validateVisibleItems()
{
    for (MainWindowCustomToolbarItem *item : std::as_const(m_items))
        item->validate();
}

void MainWindowCustomToolbar::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    // Choosing the single entry emits customizationRequested; exec blocks until the menu closes.
    QAction *customize = menu.addAction(localized(QStringLiteral("CustomizeToolbarMenuItemTitle")));
    connect(customize, &QAction::triggered, this, &MainWindowCustomToolbar::customizationRequested);
    menu.exec(event->globalPos());
}

} // namespace orvane
