/*
 * Keeps two vectors of shared TTSLanguage pointers, one active and one inactive, and maps them
 * onto list rows with a group row above each vector. Edits come from drops, the include toggle and
 * makeOnlyActive. Each one goes through moveRow or a model reset so that views stay in step, flips
 * the languages' active flags and emits activeLanguagesChanged. A drag carries a LanguageEntity
 * holding its source row; validateDrop checks that this row still holds the same language before
 * acceptDrop moves it. The inactive vector is kept in nameOrder, and single insertions use
 * upper_bound on it.
 */
#include "LanguageListModel.h"

#include "LanguageEntity.h"
#include "platform/foundation/Localization.h"
#include "platform/speech/LocaleInfo.h"

#include <QMimeData>

#include <algorithm>

namespace orvane {

using platform::LocaleInfo;

namespace {

// A strict less-than on display names using the locale-aware standard comparison, suitable for
// sorting and for upper_bound.
bool nameOrder(const TTSLanguagePtr &a, const TTSLanguagePtr &b)
{
    return LocaleInfo::localizedStandardCompare(a->displayName(), b->displayName()) < 0;
}

} // namespace

LanguageListModel::LanguageListModel(QObject *parent) : QAbstractListModel(parent) {}

void LanguageListModel::setFlagProvider(std::function<QIcon(const QString &)> provider)
{
    m_flags = std::move(provider);
}

void LanguageListModel::sortInactive(std::vector<TTSLanguagePtr> &languages)
{
    // A stable sort keeps the given order among names that compare equal.
    std::stable_sort(languages.begin(), languages.end(), nameOrder);
}

void LanguageListModel::setGroups(std::vector<TTSLanguagePtr> active, std::vector<TTSLanguagePtr> inactive)
{
    beginResetModel();
    m_active = std::move(active);
    m_inactive = std::move(inactive);
    sortInactive(m_inactive);
    endResetModel();
}

QStringList LanguageListModel::activeLanguageCodes() const
{
    QStringList codes;
    for (const TTSLanguagePtr &language : m_active)
        codes << language->languageCode();
    return codes;
}

TTSLanguagePtr LanguageListModel::languageAtRow(int row) const
{
    const int activeCount = int(m_active.size());
    // With A active languages, rows 1..A map to indexes 0..A-1; for example, with A=2, row 2 maps
    // to index 1.
    if (row >= 1 && row <= activeCount)
        return m_active[size_t(row - 1)];
    // Inactive rows start at A+2, so with A=2 row 4 maps to index 0. Rows 0 and A+1 fall in
    // neither range and give null.
    const int inactiveIndex = row - activeCount - 2;
    if (inactiveIndex >= 0 && inactiveIndex < int(m_inactive.size()))
        return m_inactive[size_t(inactiveIndex)];
    return nullptr;
}

int LanguageListModel::rowOfLanguage(const TTSLanguagePtr &language) const
{
    if (!language)
        return -1;
    // Languages are found by pointer identity, not by code.
    const auto active = std::find(m_active.begin(), m_active.end(), language);
    if (active != m_active.end())
        return int(active - m_active.begin()) + 1;
    const auto inactive = std::find(m_inactive.begin(), m_inactive.end(), language);
    if (inactive != m_inactive.end())
        return inactiveGroupRow() + 1 + int(inactive - m_inactive.begin());
    return -1;
}

bool LanguageListModel::canDragRow(int row) const
{
    if (!languageAtRow(row))
        return false;
    // Row 1 cannot be dragged while it is the only active language, which keeps at least one
    // language active through drags.
    return !(row == 1 && m_active.size() == 1);
}

std::shared_ptr<LanguageEntity> LanguageListModel::entityForRow(int row) const
{
    if (!canDragRow(row))
        return nullptr;
    const TTSLanguagePtr language = languageAtRow(row);
    // The source row is recorded so that validateDrop can match the drag against the table's
    // current rows.
    return std::make_shared<LanguageEntity>(language->languageCode(), language->isActive(), row);
}

bool LanguageListModel::validateDrop(const LanguageEntity &entity, int row, bool onRow) const
{
    // row == rowCount() is allowed and means below the last row. Row 0 is refused because it lies
    // above the active group row.
    if (onRow || row <= 0 || row > rowCount())
        return false;
    const qint64 from = entity.currentRowIndex();
    const TTSLanguagePtr language = languageAtRow(int(from));
    // The entity belongs to this table's current rows.
    if (!language || language->languageCode() != entity.languageCode())
        return false;
    // Dropping just above the row itself or just above the next row would leave it in place. For
    // example, from 3, drops at rows 3 and 4 are refused.
    if (row == from || row == from + 1)
        return false;
    const int inactiveHeader = inactiveGroupRow();
    // An inactive language may only go into the active group; rows up to the inactive group row
    // insert at or before the end of the active group. Reordering within the sorted inactive group
    // is refused.
    if (!entity.isActive())
        return row <= inactiveHeader;
    // The last active language never leaves the active group.
    return row <= inactiveHeader || m_active.size() > 1;
}

int LanguageListModel::insertInactiveSorted(const TTSLanguagePtr &language)
{
    // upper_bound places the language after any names that compare equal to it.
    const auto at = std::upper_bound(m_inactive.begin(), m_inactive.end(), language, nameOrder);
    const int index = int(at - m_inactive.begin());
    m_inactive.insert(at, language);
    return index;
}

void LanguageListModel::removeFrom(std::vector<TTSLanguagePtr> &group, const TTSLanguagePtr &language)
{
    // Erase-remove drops every occurrence of the pointer.
    group.erase(std::remove(group.begin(), group.end(), language), group.end());
}

void LanguageListModel::moveRow(int from, int to, const std::function<void()> &change)
{
    // With nothing to move, the change is still applied and every row is reported as changed.
    if (from == to) {
        change();
        emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    // Qt names the destination by the row before which the row goes, counted
    // before the move.
    const int destination = to > from ? to + 1 : to;
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination);
    // The vectors change only between the begin and end calls, as the move protocol requires.
    change();
    endMoveRows();
    // The drag and drop rules of the rows next to the groups' edges may have changed.
    emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

std::optional<int> LanguageListModel::acceptDrop(const LanguageEntity &entity, int row)
{
    if (!validateDrop(entity, row))
        return std::nullopt;
    const int from = int(entity.currentRowIndex());
    const TTSLanguagePtr language = languageAtRow(from);
    const int inactiveHeader = inactiveGroupRow();
    int to = 0;
    // An inactive language dropped above row r goes to active index r-1. Since r is at most A+1,
    // at worst it is appended.
    if (!language->isActive() && row <= inactiveHeader) {
        to = row;
        moveRow(from, to, [&] {
            removeFrom(m_inactive, language);
            m_active.insert(m_active.begin() + (row - 1), language);
            language->setActive(true);
        });
    } else if (language->isActive() && row > inactiveHeader) {
        // The final row is computed on a copy before anything moves: the A-1 remaining active
        // rows, plus 2 group rows, plus the sorted index. For example, with A=3, inactive [B, D]
        // and language C, the index is 1 and the final row is 2+2+1=5.
        std::vector<TTSLanguagePtr> inactive = m_inactive;
        const auto at = std::upper_bound(inactive.begin(), inactive.end(), language, nameOrder);
        to = int(m_active.size()) - 1 + 2 + int(at - inactive.begin());
        moveRow(from, to, [&] {
            removeFrom(m_active, language);
            insertInactiveSorted(language);
            language->setActive(false);
        });
    } else if (language->isActive()) {
        // Moving down, the row's own place empties first, so the target shifts up by one; for
        // example, from 1 dropped above row 3 lands at row 2.
        to = from < row ? row - 1 : row;
        moveRow(from, to, [&] {
            // Rows in the active group are 1-based, hence the -1 on both the erase and the insert.
            m_active.erase(m_active.begin() + (from - 1));
            m_active.insert(m_active.begin() + (to - 1), language);
        });
    } else {
        // This case covers an inactive language dropped into the inactive group, which
        // validateDrop has already refused.
        return std::nullopt;
    }
    emit activeLanguagesChanged(to);
    return to;
}

std::optional<int> LanguageListModel::toggleInclusion(int row)
{
    const TTSLanguagePtr language = languageAtRow(row);
    if (!language)
        return std::nullopt;
    int to = 0;
    if (language->isActive()) {
        std::vector<TTSLanguagePtr> inactive = m_inactive;
        const auto at = std::upper_bound(inactive.begin(), inactive.end(), language, nameOrder);
        // The same final-row arithmetic as for a drop into the inactive group: the remaining
        // active rows, plus the two group rows, plus the sorted index.
        to = int(m_active.size()) - 1 + 2 + int(at - inactive.begin());
        moveRow(row, to, [&] {
            removeFrom(m_active, language);
            insertInactiveSorted(language);
            language->setActive(false);
        });
    } else {
        // An included language goes to the end of the active group, so with A=2 it lands at row 3.
        to = int(m_active.size()) + 1;
        moveRow(row, to, [&] {
            removeFrom(m_inactive, language);
            m_active.push_back(language);
            language->setActive(true);
        });
    }
    emit activeLanguagesChanged(to);
    return to;
}

bool LanguageListModel::makeOnlyActive(const TTSLanguagePtr &language)
{
    if (!language || rowOfLanguage(language) < 0)
        return false;
    // A reset is used instead of row moves because any number of rows change position at once.
    beginResetModel();
    for (const TTSLanguagePtr &active : m_active) {
        active->setActive(false);
        m_inactive.push_back(active);
    }
    m_active.clear();
    removeFrom(m_inactive, language);
    language->setActive(true);
    m_active.push_back(language);
    // The former active languages are appended unsorted, so the whole inactive group is sorted
    // again.
    sortInactive(m_inactive);
    endResetModel();
    // -1 stands for no single moved row.
    emit activeLanguagesChanged(-1);
    return true;
}

int LanguageListModel::rowCount(const QModelIndex &parent) const
{
    // The two group rows are always counted, even when a group is empty.
    return parent.isValid() ? 0 : int(m_active.size() + m_inactive.size()) + 2;
}

QVariant LanguageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    if (role == IsGroupRowRole)
        return isGroupRow(row);
    if (isGroupRow(row)) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return platform::localized(row == 0 ? QStringLiteral("ActiveLanguageGroup")
                                                : QStringLiteral("InactiveLanguageGroup"));
        return {};
    }
    const TTSLanguagePtr language = languageAtRow(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return language->displayName();
    case Qt::DecorationRole:
        if (m_flags) {
            const TTSVoicePtr voice = language->voice();
            // A language without a voice passes an empty locale identifier, and a null icon gives
            // no decoration.
            const QIcon flag = m_flags(voice ? voice->locale() : QString());
            if (!flag.isNull())
                return flag;
        }
        return {};
    case LanguageCodeRole:
        return language->languageCode();
    default:
        return {};
    }
}

Qt::ItemFlags LanguageListModel::flags(const QModelIndex &index) const
{
    // Drops go between rows only: the table itself takes them, rows do not.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    if (isGroupRow(index.row()))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only rows that canDragRow allows, never the last active language, can start a drag.
    if (canDragRow(index.row()))
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList LanguageListModel::mimeTypes() const
{
    return LanguageEntity::readableTypesForPasteboard();
}

QMimeData *LanguageListModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // Only the first selected row is carried, so a drag moves one row.
    const std::shared_ptr<LanguageEntity> entity = entityForRow(indexes.first().row());
    if (!entity)
        return nullptr;
    auto *data = new QMimeData;
    entity->writeToMimeData(*data);
    return data;
}

bool LanguageListModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                        const QModelIndex &parent) const
{
    if (action != Qt::MoveAction)
        return false;
    const std::shared_ptr<LanguageEntity> entity = LanguageEntity::fromMimeData(data);
    if (!entity)
        return false;
    // A drop past the end arrives as row -1 with no parent and is treated as rowCount(). A drop
    // onto a row comes with a valid parent and is refused as onRow.
    if (row < 0 && !parent.isValid())
        row = rowCount(); // below the last row
    return validateDrop(*entity, row, parent.isValid());
}

bool LanguageListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                     const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The same past-the-end mapping as in canDropMimeData, which worked on its own copy of row.
    if (row < 0)
        row = rowCount();
    // The entity is decoded again here; canDropMimeData has just shown that it decodes.
    return acceptDrop(*LanguageEntity::fromMimeData(data), row).has_value();
}

} // namespace orvane
