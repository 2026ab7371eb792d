/*
 * Shows the stored hot key entries in a three-column table, one row per entry in stored order, and
 * writes each change straight back through the settings controller's setHotKey. Each row has an
 * Active check box widget, a recording control widget and a text item with the command's name.
 * Rows are found by position in both the stored list and the defaults list, so row n always means
 * the nth entry of each. The tab is the delegate of every recording control. Hot key change and
 * revert notifications trigger a queued refresh of every row's availability note.
 */
#include "ShortcutsTab.h"

#include "HotKeyTableActiveCellView.h"
#include "HotKeyTableHotKeyCellView.h"
#include "PreferencesServices.h"
#include "ShortcutTableCornerView.h"
#include "ShortcutTableHeaderView.h"
#include "app/SettingsController.h"
#include "platform/appkit/KeyCodeTable.h"
#include "platform/appkit/ShortcutRecorder.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvane {

using platform::KeyCodeTable;
using platform::localized;
using platform::ShortcutRecorder;

// The table starts with no rows; updateHotKeysTabView must run before any row exists. m_services
// is kept by reference, so the PreferencesServices object must outlive the tab.
ShortcutsTab::ShortcutsTab(const PreferencesServices &services, std::function<void()> refreshShownTab,
                           QWidget *parent)
    : QWidget(parent),
      m_services(services),
      m_refreshShownTab(std::move(refreshShownTab)),
      m_table(new QTableWidget(0, 3, this)),
      m_restoreDefaults(new QPushButton(localized(QStringLiteral("RestoreShortcutsToDefaultsButton")), this))
{
    m_table->setObjectName(QStringLiteral("hotKeysTableView"));
    m_table->setHorizontalHeaderLabels({localized(QStringLiteral("HotkeysColumnActiveTitle")),
                                        localized(QStringLiteral("HotkeysColumnHotkeyTitle")),
                                        localized(QStringLiteral("HotkeysColumnFunctionTitle"))});
    // Each header item carries its column identifier under Qt::UserRole, next to the localized
    // title it shows.
    m_table->horizontalHeaderItem(ActiveColumn)->setData(Qt::UserRole, ActiveColumnIdentifier);
    m_table->horizontalHeaderItem(HotKeyColumn)->setData(Qt::UserRole, HotKeyColumnIdentifier);
    m_table->horizontalHeaderItem(FunctionColumn)->setData(Qt::UserRole, FunctionColumnIdentifier);
    m_table->horizontalHeaderItem(ActiveColumn)->setTextAlignment(Qt::AlignCenter);

    // The header is set up once: ours, 24 points high, with its corner above the scroll bar.
    auto *header = new ShortcutTableHeaderView(m_table);
    // The custom header replaces the default one before resize modes are set, because resize modes
    // belong to the header view and would be lost with the old one.
    m_table->setHorizontalHeader(header);
    header->setSectionResizeMode(ActiveColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(HotKeyColumn, QHeaderView::Fixed);
    header->setStretchLastSection(true);
    // Active and HotKey keep fixed widths of 64 and 210; the function column stretches over the
    // rest.
    m_table->setColumnWidth(ActiveColumn, 64);
    m_table->setColumnWidth(HotKeyColumn, 210);
    // The corner view sits at the top of the vertical scroll bar, drawn in the header's border and
    // body colours.
    m_table->addScrollBarWidget(new ShortcutTableCornerView(ShortcutTableHeaderView::borderColor(),
                                                            ShortcutTableHeaderView::bodyColor()),
                                Qt::AlignTop);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(30);
    // One whole row is selected at a time, and items are never edited in place: values change only
    // through the row's widgets.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 4);
    layout->addWidget(m_table, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_restoreDefaults);
    layout->addLayout(buttons);

    connect(m_restoreDefaults, &QPushButton::clicked, this, &ShortcutsTab::restoreShortcutsToDefaultsButtonAction);
    // Only the deselected rows are listed here; selectionDidChange then ends recording on every
    // row, so no control keeps recording after the selection moves.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &, const QItemSelection &deselected) {
                // The controls of the rows left end recording first.
                for (const QModelIndex &index : deselected.indexes()) {
                    if (ShortcutRecorder *recorder = recorderAtRow(index.row()))
                        endRecordingQuietly(recorder);
                }
                selectionDidChange();
            });
    // The program registers a changed shortcut when it hears of the change: the
    // rows learn whether it worked afterwards.
    auto refreshAvailability = [this](const platform::Notification &) {
        // The refresh is queued, so it runs from the event loop after the current notification has
        // been delivered. Because this tab is the context object, a queued call is dropped if the
        // tab is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (int row = 0; row < m_table->rowCount(); ++row)
                    updateAvailability(row);
            },
            Qt::QueuedConnection);
    };
    // Both observers listen only to notifications sent by m_services.settings.
    platform::NotificationCenter &center = m_services.settings->notificationCenter();
    center.addObserver(this, SettingsController::HotKeyDidChangeNotification, m_services.settings,
                       refreshAvailability);
    center.addObserver(this, SettingsController::HotKeysDidRevertToDefaultsNotification, m_services.settings,
                       refreshAvailability);
}

ShortcutsTab::~ShortcutsTab()
{
    // Removing the observer here keeps notifications from reaching a tab that no longer exists.
    m_services.settings->notificationCenter().removeObserver(this);
}

// The note comes from the optional hotKeyAvailabilityMessage callback; when no callback is set,
// the note is always empty. For example, a note "N" on command C gives the text "C — N", a warning
// icon and the tooltip N, while an empty note gives just C with no icon and clears the tooltips.
void ShortcutsTab::updateAvailability(int row)
{
    QTableWidgetItem *item = m_table->item(row, FunctionColumn);
    // A row whose widgets have not been built yet has no function item and is skipped.
    if (!item)
        return;
    const QString command = entryAtRow(row).value(SettingsController::HotKeyCommandKey).toString();
    const QString message =
        m_services.hotKeyAvailabilityMessage ? m_services.hotKeyAvailabilityMessage(command) : QString();
    // The note is kept under Qt::UserRole so availabilityMessage can read it back without parsing
    // the text.
    item->setData(Qt::UserRole, message);
    item->setText(message.isEmpty() ? localized(command) : localized(command) + QStringLiteral(" — ") + message);
    item->setToolTip(message);
    item->setIcon(message.isEmpty() ? QIcon() : style()->standardIcon(QStyle::SP_MessageBoxWarning));
    if (HotKeyTableHotKeyCellView *cell = hotKeyCell(row))
        cell->setToolTip(message);
}

QString ShortcutsTab::availabilityMessage(int row) const
{
    const QTableWidgetItem *item = m_table->item(row, FunctionColumn);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QVariantList ShortcutsTab::storedEntries() const
{
    // Settings without stored hot keys give an empty list, and the table then has no rows.
    return m_services.settings->hotKeys().value_or(QVariantList());
}

QVariantMap ShortcutsTab::entryAtRow(int row) const
{
    const QVariantList entries = storedEntries();
    // Each call reads storage afresh. A row out of range yields an empty map, which the callers
    // take to mean there is nothing to change.
    return row >= 0 && row < entries.size() ? entries.at(row).toMap() : QVariantMap();
}

QVariant ShortcutsTab::defaultHotKeyForRow(int row) const
{
    // Row n's default is the nth entry of the default shortcuts. Rows beyond that list have no
    // default.
    const QVariantList defaults = SettingsController::defaultShortcuts().value_or(QVariantList());
    if (row < 0 || row >= defaults.size())
        return {};
    const QVariant hotKey = defaults.at(row).toMap().value(SettingsController::HotKeyShortcutKey);
    // Only a map-typed HotKey counts as a default; any other value gives an invalid QVariant, so
    // callers remove the key instead of storing it.
    return hotKey.metaType().id() == QMetaType::QVariantMap ? hotKey : QVariant();
}

HotKeyTableActiveCellView *ShortcutsTab::activeCell(int row) const
{
    return qobject_cast<HotKeyTableActiveCellView *>(m_table->cellWidget(row, ActiveColumn));
}

HotKeyTableHotKeyCellView *ShortcutsTab::hotKeyCell(int row) const
{
    return qobject_cast<HotKeyTableHotKeyCellView *>(m_table->cellWidget(row, HotKeyColumn));
}

ShortcutRecorder *ShortcutsTab::recorderAtRow(int row) const
{
    HotKeyTableHotKeyCellView *cell = hotKeyCell(row);
    return cell ? cell->recorderControl() : nullptr;
}

int ShortcutsTab::rowForRecorder(const ShortcutRecorder *recorder) const
{
    // A null recorder skips the loop and gives -1.
    for (int row = 0; recorder && row < m_table->rowCount(); ++row) {
        if (recorderAtRow(row) == recorder)
            return row;
    }
    return -1;
}

// Creates only the pieces a row lacks. Calling it again on a built row therefore keeps the
// existing widgets and their connections.
void ShortcutsTab::ensureRowWidgets(int row)
{
    if (!activeCell(row)) {
        auto *active = new HotKeyTableActiveCellView;
        m_table->setCellWidget(row, ActiveColumn, active);
        // The handler captures the widget rather than a row number and looks up its row on each
        // click, so it stays correct if the widget's row changes.
        connect(active->checkBox(), &QCheckBox::clicked, this, [this, active] {
            for (int r = 0; r < m_table->rowCount(); ++r) {
                if (activeCell(r) == active) {
                    changeActiveStateInHotkeyViewAction(r);
                    return;
                }
            }
        });
    }
    if (!hotKeyCell(row))
        m_table->setCellWidget(row, HotKeyColumn, new HotKeyTableHotKeyCellView);
    if (!m_table->item(row, FunctionColumn))
        m_table->setItem(row, FunctionColumn, new QTableWidgetItem);
}

void ShortcutsTab::updateHotKeysTabView()
{
    const int count = int(storedEntries().size());
    // setRowCount drops surplus rows together with their widgets and adds empty rows, which
    // ensureRowWidgets then fills.
    m_table->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        ensureRowWidgets(row);
        reloadRow(row);
    }
    updateBackgroundStyles();
}

// Out-of-range rows are ignored. Missing widgets are created first, so the casts below always find
// their cells.
void ShortcutsTab::reloadRow(int row)
{
    if (row < 0 || row >= m_table->rowCount())
        return;
    ensureRowWidgets(row);
    const QVariantMap entry = entryAtRow(row);
    activeCell(row)->checkBox()->setChecked(entry.value(SettingsController::HotKeyActiveKey).toBool());
    HotKeyTableHotKeyCellView *cell = hotKeyCell(row);
    ShortcutRecorder *recorder = cell->recorderControl();
    // The delegate is detached while recording ends and the value is set, so the callbacks these
    // calls cause never write the shown value back to settings. It is reattached afterwards.
    recorder->setDelegate(nullptr);
    recorder->endRecording();
    recorder->setValue(entry.value(SettingsController::HotKeyShortcutKey));
    recorder->setDelegate(this);
    cell->updateVisibility();
    // The plain name is set first; updateAvailability then adds the note, if any.
    m_table->item(row, FunctionColumn)->setText(localized(entry.value(SettingsController::HotKeyCommandKey).toString()));
    updateAvailability(row);
}

void ShortcutsTab::changeActiveStateInHotkeyViewAction(int row)
{
    HotKeyTableActiveCellView *cell = activeCell(row);
    QVariantMap entry = entryAtRow(row);
    // Nothing is stored when the row has no check box or no stored entry.
    if (!cell || entry.isEmpty())
        return;
    // Checked stores true, but Unchecked removes the key instead of storing false. A partial state
    // leaves the key as it is, and the entry is still saved.
    switch (cell->checkBox()->checkState()) {
    case Qt::Checked:
        entry.insert(SettingsController::HotKeyActiveKey, true);
        break;
    case Qt::Unchecked:
        entry.remove(SettingsController::HotKeyActiveKey);
        break;
    case Qt::PartiallyChecked:
        break;
    }
    m_services.settings->setHotKey(entry);
}

void ShortcutsTab::restoreShortcutsToDefaultsButtonAction()
{
    // The box is created on the heap, opened window-modal without blocking, and deletes itself on
    // close. The answer arrives through finished.
    auto *alert = new QMessageBox(window());
    alert->setObjectName(QStringLiteral("ConfirmToRestoreAllShortcutsToDefaults"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Question);
    alert->setText(localized(QStringLiteral("ConfirmToRestoreAllShortcutsToDefaultsTitle")));
    alert->setInformativeText(localized(QStringLiteral("ConfirmToRestoreAllShortcutsToDefaultsMessage")));
    QPushButton *ok = alert->addButton(localized(QStringLiteral("OK")), QMessageBox::AcceptRole);
    alert->addButton(localized(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    alert->setDefaultButton(ok);
    alert->setWindowModality(Qt::WindowModal);
    // The guarded pointer lets the check fail cleanly if the OK button is gone. Only a click on OK
    // confirms; Cancel or closing the box passes false.
    QPointer<QPushButton> okButton(ok);
    connect(alert, &QMessageBox::finished, this,
            [this, alert, okButton] { restoreAllToDefaultsSheetDidEnd(okButton && alert->clickedButton() == okButton); });
    alert->open();
}

// After reverting, the window's refresh callback runs when one was given, since it refreshes the
// whole shown tab; otherwise only this table is reloaded.
void ShortcutsTab::restoreAllToDefaultsSheetDidEnd(bool confirmed)
{
    if (!confirmed)
        return;
    m_services.settings->revertShortcutsToDefaults();
    if (m_refreshShownTab)
        m_refreshShownTab();
    else
        updateHotKeysTabView();
}

void ShortcutsTab::releaseRecorders()
{
    // Delegates are detached first, so the recording ended below reports nothing to this tab.
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (ShortcutRecorder *recorder = recorderAtRow(row))
            recorder->setDelegate(nullptr);
    }
    // Only a focused control that belongs to this table and is recording is stopped. Focus moves
    // to the window first, so the control does not keep it.
    if (auto *recorder = qobject_cast<ShortcutRecorder *>(QApplication::focusWidget());
        recorder && recorder->isRecording() && rowForRecorder(recorder) >= 0) {
        window()->setFocus(Qt::OtherFocusReason);
        recorder->endRecording(); // also when the focus could not move
    }
}

void ShortcutsTab::endRecordingQuietly(ShortcutRecorder *recorder)
{
    // A null control or one that is not recording is left alone.
    if (!recorder || !recorder->isRecording())
        return;
    ShortcutRecorderDelegate *delegate = recorder->delegate();
    recorder->setDelegate(nullptr);
    recorder->endRecording();
    // The previous delegate is restored, even when it was null.
    recorder->setDelegate(delegate);
}

void ShortcutsTab::selectionDidChange()
{
    // Every row's recording ends, not only the one that was selected.
    for (int row = 0; row < m_table->rowCount(); ++row)
        endRecordingQuietly(recorderAtRow(row));
    updateBackgroundStyles();
    // Focus returns to the table, so keys go to row navigation rather than to a control.
    m_table->setFocus(Qt::OtherFocusReason);
}

void ShortcutsTab::updateBackgroundStyles()
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (HotKeyTableHotKeyCellView *cell = hotKeyCell(row))
            cell->setBackgroundStyle(m_table->selectionModel()->isRowSelected(row, QModelIndex()));
    }
}

bool ShortcutsTab::shortcutRecorderIsKeyCodeTaken(ShortcutRecorder *, int keyCode, quint64 modifierFlags,
                                                  QString *)
{
    // Both the key code and the modifier flags must match. For example, a stored code 12 with
    // flags F makes code 12 with F taken, while code 12 with other flags is free. The reason is
    // never filled in.
    for (const QVariant &entry : storedEntries()) {
        int storedCode = KeyCodeTable::NoKeyCode;
        quint64 storedFlags = 0;
        ShortcutRecorder::keyComboFromHotKey(entry.toMap().value(SettingsController::HotKeyShortcutKey), &storedCode,
                                             &storedFlags);
        if (storedCode == keyCode && storedFlags == modifierFlags)
            return true;
    }
    return false;
}

void ShortcutsTab::shortcutRecorderKeyComboDidChange(ShortcutRecorder *recorder, int keyCode, quint64)
{
    const int row = rowForRecorder(recorder);
    // Delete and Forward Delete are handled when recording ends.
    if (row < 0 || keyCode == KeyCodeTable::DeleteKeyCode || keyCode == KeyCodeTable::ForwardDeleteKeyCode)
        return;
    // A row without a stored entry stores nothing.
    QVariantMap entry = entryAtRow(row);
    if (entry.isEmpty())
        return;
    const QVariant value = recorder->value();
    // An invalid value from the control removes the row's shortcut key instead of storing an empty
    // value.
    if (value.isValid())
        entry.insert(SettingsController::HotKeyShortcutKey, value);
    else
        entry.remove(SettingsController::HotKeyShortcutKey);
    m_services.settings->setHotKey(entry);
}

void ShortcutsTab::shortcutRecorderDidEndRecording(ShortcutRecorder *recorder, int endingKeyCode)
{
    // Only endings with Delete or Forward Delete are handled here; every other combination was
    // already stored by shortcutRecorderKeyComboDidChange.
    if (endingKeyCode != KeyCodeTable::DeleteKeyCode && endingKeyCode != KeyCodeTable::ForwardDeleteKeyCode)
        return;
    const int row = rowForRecorder(recorder);
    QVariantMap entry = entryAtRow(row);
    if (row < 0 || entry.isEmpty())
        return;
    // The row gets its default HotKey back, or loses the key when it has no default.
    const QVariant fallback = defaultHotKeyForRow(row);
    if (fallback.isValid())
        entry.insert(SettingsController::HotKeyShortcutKey, fallback);
    else
        entry.remove(SettingsController::HotKeyShortcutKey);
    m_services.settings->setHotKey(entry);
    // reloadRow shows the stored value in the control again, with its delegate detached.
    reloadRow(row);
}

void ShortcutsTab::shortcutRecorderDidClick(ShortcutRecorder *recorder)
{
    // Recording stops on the rows that were selected before this click.
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        endRecordingQuietly(recorderAtRow(index.row()));
    const int row = rowForRecorder(recorder);
    // Selecting the row fires selectionChanged, which ends every recording. Recording must
    // therefore begin after the selection, or it would stop at once.
    if (row >= 0)
        m_table->selectRow(row);
    ShortcutRecorderDelegate *delegate = recorder->delegate();
    recorder->setDelegate(nullptr);
    // Recording begins with the delegate detached, so only the user's keys reach this tab.
    recorder->beginRecording();
    recorder->setDelegate(delegate);
}

std::pair<int, quint64> ShortcutsTab::shortcutRecorderDefaultKeyCombo(ShortcutRecorder *recorder)
{
    const int row = rowForRecorder(recorder);
    // A control outside the table has no default: NoKeyCode with no flags.
    if (row < 0)
        return {KeyCodeTable::NoKeyCode, 0};
    int keyCode = KeyCodeTable::NoKeyCode;
    quint64 flags = 0;
    ShortcutRecorder::keyComboFromHotKey(defaultHotKeyForRow(row), &keyCode, &flags);
    return {keyCode, flags};
}

} // namespace orvane
