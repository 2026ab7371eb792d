/*
 * Serves the groups as a Qt tree whose indexes carry, as internal pointer, the group that holds
 * the row, or null for top-level rows. Because a child cannot reach its parent from the group
 * objects, rebuildIndex keeps m_places, which maps every group and entity pointer to its parent
 * group and row; parent, indexOfGroup and indexOfEntity read only that map. Each change edits the
 * group objects, which are shared with the caller, and rebuilds the map between Qt's begin and end
 * calls, so views see a current map as soon as the end call signals them.
 */
#include "tagpanel/TagsPaletteModel.h"

#include "tags/CustomTagTemplate.h"
#include "tags/TagEntity.h"

#include <QMimeData>

#include <algorithm>
#include <typeinfo>

namespace orvane {

TagsPaletteModel::TagsPaletteModel(QObject *parent) : QAbstractItemModel(parent) {}

TagsPaletteModel::~TagsPaletteModel() = default;

// A full reset: views drop every index they held.
void TagsPaletteModel::setGroupEntities(const QList<std::shared_ptr<TagEntitiesGroup>> &groups)
{
    beginResetModel();
    m_groups = groups;
    rebuildIndex();
    endResetModel();
}

// Out-of-range positions and a null group do nothing. The removal and the insertion are announced
// separately, with an empty group standing in between, so the row count matches what was announced
// at each end call.
void TagsPaletteModel::replaceGroup(qsizetype position, const std::shared_ptr<TagEntitiesGroup> &group)
{
    if (position < 0 || position >= m_groups.size() || !group)
        return;
    // The group's row stays (so views keep it open or closed, and every other
    // row as it was); only its children go and come.
    const QModelIndex row = index(int(position), 0);
    if (const qsizetype old = m_groups[position]->childCount(); old > 0) {
        beginRemoveRows(row, 0, int(old - 1));
        m_groups[position] = std::make_shared<TagEntitiesGroup>();
        rebuildIndex();
        endRemoveRows();
    }
    const qsizetype count = group->childCount();
    if (count > 0)
        beginInsertRows(row, 0, int(count - 1));
    m_groups[position] = group;
    rebuildIndex();
    if (count > 0)
        endInsertRows();
    // Refreshes the group row itself, whose label may have changed.
    emit dataChanged(row, row);
}

// An unknown position yields null from QList::value and does nothing. The index is clamped first
// so the announced row is where the entity lands: index 10 into a group of 3 children inserts at
// row 3.
void TagsPaletteModel::insertEntity(qsizetype position, const std::shared_ptr<TagEntity> &entity, qsizetype index)
{
    TagEntitiesGroup *group = m_groups.value(position).get();
    if (!group || !entity)
        return;
    index = std::clamp<qsizetype>(index, 0, group->childCount());
    beginInsertRows(indexOfGroup(group), int(index), int(index));
    group->insertTagEntity(entity, index);
    rebuildIndex();
    endInsertRows();
}

void TagsPaletteModel::removeEntityAt(qsizetype position, qsizetype index)
{
    TagEntitiesGroup *group = m_groups.value(position).get();
    if (!group || index < 0 || index >= group->childCount())
        return;
    beginRemoveRows(indexOfGroup(group), int(index), int(index));
    group->removeTagEntity(group->children()->at(index).entity.get());
    rebuildIndex();
    endRemoveRows();
}

// `to` is the row the entity ends at; both rows must exist and differ, else nothing happens.
void TagsPaletteModel::moveEntity(qsizetype position, qsizetype from, qsizetype to)
{
    TagEntitiesGroup *group = m_groups.value(position).get();
    if (!group || from < 0 || from >= group->childCount() || to < 0 || to >= group->childCount() || from == to)
        return;
    const QModelIndex parent = indexOfGroup(group);
    // Qt counts the destination in the list that still holds the moved row.
    beginMoveRows(parent, int(from), int(from), parent, int(to > from ? to + 1 : to));
    const std::shared_ptr<TagEntity> entity = group->children()->at(from).entity;
    // After the removal the list is one shorter, so inserting at `to` leaves the entity exactly at
    // row `to`.
    group->removeTagEntity(entity.get());
    group->insertTagEntity(entity, to);
    rebuildIndex();
    endMoveRows();
}

void TagsPaletteModel::entityDidChange(const TagEntity *entity)
{
    const QModelIndex index = indexOfEntity(entity);
    if (index.isValid())
        emit dataChanged(index, index);
}

// Rebuilt whole after every change; top-level groups map to a null parent and their own row.
void TagsPaletteModel::rebuildIndex()
{
    m_places.clear();
    for (int row = 0; row < m_groups.size(); ++row) {
        m_places.insert(m_groups[row].get(), Place{nullptr, row});
        indexGroup(m_groups[row].get());
    }
}

void TagsPaletteModel::indexGroup(TagEntitiesGroup *group)
{
    if (!group || !group->children())
        return;
    const QList<TagsGroupChild> &children = *group->children();
    for (int row = 0; row < children.size(); ++row) {
        const TagsGroupChild &child = children[row];
        // Keyed by the nested group when the child is one, otherwise by the entity, so one map
        // answers both group and entity lookups.
        const void *node = child.group ? static_cast<const void *>(child.group.get()) : child.entity.get();
        m_places.insert(node, Place{group, row});
        indexGroup(child.group.get());
    }
}

const TagsGroupChild *TagsPaletteModel::childOf(const TagEntitiesGroup *parent, int row) const
{
    if (!parent || !parent->children() || row < 0 || row >= parent->children()->size())
        return nullptr;
    return &parent->children()->at(row);
}

// A null internal pointer means a top-level row, read from m_groups; otherwise the row is looked
// up in the group the pointer names. Invalid or out-of-range indexes give an empty item.
TagsGroupChild TagsPaletteModel::itemAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    const auto *parent = static_cast<const TagEntitiesGroup *>(index.internalPointer());
    if (!parent)
        return {nullptr, m_groups.value(index.row())};
    const TagsGroupChild *child = childOf(parent, index.row());
    return child ? *child : TagsGroupChild{};
}

QModelIndex TagsPaletteModel::indexOfGroup(const TagEntitiesGroup *group) const
{
    const auto place = m_places.constFind(group);
    if (!group || place == m_places.constEnd())
        return {};
    return createIndex(place->row, 0, place->parent);
}

QModelIndex TagsPaletteModel::indexOfEntity(const TagEntity *entity) const
{
    const auto place = m_places.constFind(entity);
    if (!entity || place == m_places.constEnd() || !place->parent)
        return {};
    return createIndex(place->row, 0, place->parent);
}

qsizetype TagsPaletteModel::topLevelPosition(const QModelIndex &index) const
{
    return index.isValid() && !index.internalPointer() ? index.row() : -1;
}

// Child indexes store the parent's group pointer. An entry parent, which has no group, or a row
// past the children gives an invalid index.
QModelIndex TagsPaletteModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_groups.size() ? createIndex(row, 0, nullptr) : QModelIndex();
    const TagsGroupChild item = itemAt(parent);
    if (!item.group || row >= item.group->childCount())
        return {};
    return createIndex(row, 0, item.group.get());
}

// Invalid for top-level rows, because their pointer is null and indexOfGroup refuses null.
QModelIndex TagsPaletteModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOfGroup(static_cast<const TagEntitiesGroup *>(child.internalPointer()));
}

int TagsPaletteModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    const TagsGroupChild item = itemAt(parent);
    return item.group ? int(item.group->childCount()) : 0;
}

int TagsPaletteModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TagsPaletteModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_groups.isEmpty();
    // Every group can be expanded, even an empty one.
    return itemAt(parent).group != nullptr;
}

QVariant TagsPaletteModel::data(const QModelIndex &index, int role) const
{
    const TagsGroupChild item = itemAt(index);
    if (!item.group && !item.entity)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.group ? item.group->label() : item.entity->label();
    case Qt::DecorationRole:
        return item.entity ? QVariant(item.entity->panelImage()) : QVariant();
    case IsGroupRole:
        return item.group != nullptr;
    case IsCustomTemplateRole:
        // Exactly a template, not some other kind of entry.
        return item.entity && typeid(*item.entity) == typeid(CustomTagTemplate);
    case IsCustomGroupRole:
        // Only the top-level row at position 0 counts; nested groups have position -1.
        return item.group && topLevelPosition(index) == TagsGroupIndexTypeCustom;
    default:
        return {};
    }
}

// Groups are enabled and accept drops but are neither selectable nor draggable; the invalid root
// accepts drops too.
Qt::ItemFlags TagsPaletteModel::flags(const QModelIndex &index) const
{
    const TagsGroupChild item = itemAt(index);
    if (item.entity)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    if (item.group)
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    return Qt::ItemIsDropEnabled;
}

QStringList TagsPaletteModel::mimeTypes() const
{
    return {TagEntity::PrivateDragType};
}

// Only the first index holding an entity is written; the result is null when none does, such as a
// list of group rows only.
QMimeData *TagsPaletteModel::mimeData(const QModelIndexList &indexes) const
{
    for (const QModelIndex &index : indexes) {
        if (const std::shared_ptr<TagEntity> entity = entityAt(index)) {
            auto *data = new QMimeData;
            entity->writeToMimeData(*data);
            return data;
        }
    }
    return nullptr;
}

Qt::DropActions TagsPaletteModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions TagsPaletteModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

} // namespace orvane
