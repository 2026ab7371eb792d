/*
 * Shows two lists: the catalogue's allowed items, and the toolbar's items in order. Each row
 * stores its identifier under IdentifierRole, so the shown text can be any label while
 * itemIdentifiers still returns identifiers. The buttons and a double-click change only the
 * right-hand list, and the combo box holds the display mode. Callers read the result back through
 * itemIdentifiers and displayMode; nothing here writes to a toolbar. The catalogue's label and
 * image functions are optional: without them a row shows its raw identifier and no icon.
 */
#include "window/ToolbarCustomizationDialog.h"

#include "platform/foundation/Localization.h"
#include "window/MainWindowCustomToolbar.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

using platform::localized;

namespace {

// Identifiers sit in a role above Qt::UserRole, apart from the display text that may be localized,
// so reading them back never depends on the label.
constexpr int IdentifierRole = Qt::UserRole + 1;

// Flexible and fixed spaces are the only items addSelectedItem lets the toolbar hold more than
// once.
bool isSpace(const QString &identifier)
{
    return identifier == MainWindowCustomToolbar::FlexibleSpaceItemIdentifier ||
           identifier == MainWindowCustomToolbar::SpaceItemIdentifier;
}

} // namespace

ToolbarCustomizationDialog::ToolbarCustomizationDialog(Catalogue catalogue, const QStringList &current, int displayMode,
                                                       QWidget *parent)
    : QDialog(parent), m_catalogue(std::move(catalogue))
{
    setObjectName(QStringLiteral("toolbarCustomizationDialog"));
    setWindowTitle(localized(QStringLiteral("CustomizeToolbarTitle")));
    setWindowModality(Qt::WindowModal);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(localized(QStringLiteral("CustomizeToolbarAvailableItems"))), 0, 0);
    grid->addWidget(new QLabel(localized(QStringLiteral("CustomizeToolbarCurrentItems"))), 0, 2);
    m_available = new QListWidget;
    m_available->setObjectName(QStringLiteral("availableItems"));
    for (const QString &identifier : m_catalogue.allowed) {
        // The same label and icon fallbacks are used for the toolbar rows, so an item looks alike
        // in both lists.
        auto *row = new QListWidgetItem(m_catalogue.image ? m_catalogue.image(identifier) : QIcon(),
                                        m_catalogue.paletteLabel ? m_catalogue.paletteLabel(identifier) : identifier);
        row->setData(IdentifierRole, identifier);
        m_available->addItem(row);
    }
    m_toolbar = new QListWidget;
    m_toolbar->setObjectName(QStringLiteral("toolbarItems"));
    grid->addWidget(m_available, 1, 0);
    grid->addWidget(m_toolbar, 1, 2);

    auto *buttons = new QVBoxLayout;
    // Every button is built the same way: a localized title from its key, an object name for
    // finding it (tests use these), and its click tied to a slot whose connection ends with the
    // dialog.
    auto button = [buttons, this](const char *key, const char *name, auto slot) {
        auto *b = new QPushButton(localized(QString::fromLatin1(key)));
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button("CustomizeToolbarAddButton", "addButton", [this] { addSelectedItem(); });
    button("CustomizeToolbarRemoveButton", "removeButton", [this] { removeSelectedItem(); });
    button("CustomizeToolbarMoveUpButton", "moveUpButton", [this] { moveSelectedItem(-1); });
    button("CustomizeToolbarMoveDownButton", "moveDownButton", [this] { moveSelectedItem(1); });
    // The stretch pushes the default-set button to the bottom, apart from the buttons that edit
    // the list.
    buttons->addStretch(1);
    button("CustomizeToolbarDefaultSetButton", "defaultSetButton", [this] { useDefaultSet(); });
    grid->addLayout(buttons, 1, 1);
    // A double-click adds the available item just as the Add button does, through the same
    // duplicate check.
    connect(m_available, &QListWidget::itemDoubleClicked, this, [this] { addSelectedItem(); });

    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(localized(QStringLiteral("CustomizeToolbarShowLabel"))));
    m_mode = new QComboBox;
    m_mode->setObjectName(QStringLiteral("displayMode"));
    // Each entry carries the toolbar's display-mode value as data, so displayMode and
    // setDisplayMode match by value, not by row position.
    m_mode->addItem(localized(QStringLiteral("CustomizeToolbarIconAndText")), MainWindowCustomToolbar::DisplayModeIconAndLabel);
    m_mode->addItem(localized(QStringLiteral("CustomizeToolbarIconOnly")), MainWindowCustomToolbar::DisplayModeIconOnly);
    m_mode->addItem(localized(QStringLiteral("CustomizeToolbarTextOnly")), MainWindowCustomToolbar::DisplayModeLabelOnly);
    modeRow->addWidget(m_mode);
    modeRow->addStretch(1);

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Ok)->setText(localized(QStringLiteral("CustomizeToolbarDoneButton")));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(modeRow);
    column->addWidget(box);

    // The list is filled only after all widgets exist. Because appendToolbarItem leaves each new
    // row current, the last item ends up selected, and an Add right after opening inserts at the
    // end.
    fillToolbarList(current);
    setDisplayMode(displayMode);
}

ToolbarCustomizationDialog::~ToolbarCustomizationDialog() = default;

void ToolbarCustomizationDialog::appendToolbarItem(const QString &identifier, int row)
{
    auto *entry = new QListWidgetItem(m_catalogue.image ? m_catalogue.image(identifier) : QIcon(),
                                      m_catalogue.paletteLabel ? m_catalogue.paletteLabel(identifier) : identifier);
    entry->setData(IdentifierRole, identifier);
    m_toolbar->insertItem(row, entry);
    // Making the new row current means the next Add goes after it, so several adds in a row keep
    // the order they were made in.
    m_toolbar->setCurrentItem(entry);
}

void ToolbarCustomizationDialog::fillToolbarList(const QStringList &identifiers)
{
    m_toolbar->clear();
    // Passing the current count as the row appends, which keeps the given order.
    for (const QString &identifier : identifiers)
        appendToolbarItem(identifier, m_toolbar->count());
}

QStringList ToolbarCustomizationDialog::itemIdentifiers() const
{
    QStringList identifiers;
    for (int i = 0; i < m_toolbar->count(); ++i)
        identifiers << m_toolbar->item(i)->data(IdentifierRole).toString();
    return identifiers;
}

int ToolbarCustomizationDialog::displayMode() const { return m_mode->currentData().toInt(); }

void ToolbarCustomizationDialog::setDisplayMode(int mode)
{
    const int index = m_mode->findData(mode);
    // An unknown mode falls back to the first entry (icon and label) rather than leaving the box
    // with no selection.
    m_mode->setCurrentIndex(index >= 0 ? index : 0);
}

void ToolbarCustomizationDialog::addSelectedItem()
{
    const QListWidgetItem *chosen = m_available->currentItem();
    if (!chosen)
        return;
    const QString identifier = chosen->data(IdentifierRole).toString();
    // Spaces may appear any number of times; every other item at most once.
    if (!isSpace(identifier) && itemIdentifiers().contains(identifier))
        return;
    // With row 2 of 5 current, the item goes in at row 3. With no current row (-1), it is appended
    // at row 5.
    const int row = m_toolbar->currentRow() >= 0 ? m_toolbar->currentRow() + 1 : m_toolbar->count();
    appendToolbarItem(identifier, row);
}

void ToolbarCustomizationDialog::removeSelectedItem()
{
    // With no current row, currentRow is -1 and takeItem returns null for an out-of-range row, so
    // nothing is deleted.
    delete m_toolbar->takeItem(m_toolbar->currentRow());
}

void ToolbarCustomizationDialog::moveSelectedItem(int delta)
{
    const int row = m_toolbar->currentRow();
    const int target = row + delta;
    // Moving the first row up gives target -1, and moving the last row down gives target == count;
    // both leave the list unchanged.
    if (row < 0 || target < 0 || target >= m_toolbar->count())
        return;
    // The same item object is taken out and put back, so its identifier and icon travel with it,
    // and it stays selected for the next move.
    QListWidgetItem *entry = m_toolbar->takeItem(row);
    m_toolbar->insertItem(target, entry);
    m_toolbar->setCurrentItem(entry);
}

// Replaces the whole arrangement with the catalogue's defaults; the display mode is left as it is.
void ToolbarCustomizationDialog::useDefaultSet() { fillToolbarList(m_catalogue.defaults); }

} // namespace orvane
