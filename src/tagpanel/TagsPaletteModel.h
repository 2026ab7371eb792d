#pragma once
// The item model of the tags palette: the four top-level groups at rows 0 to 3
// (in TagsGroupIndexType order), their entries and nested groups below them.
// Entries can be dragged out (the private palette drag type); nothing else.
//
// The model holds the groups; every structural change goes through it so the
// views follow. Main thread only.
#include "tagpanel/TagEntitiesGroup.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>

#include <memory>

namespace orvane {

class TagEntity;

class TagsPaletteModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        /// true for a group row.
        IsGroupRole = Qt::UserRole + 1,
        /// true for a row of a custom tag template (it shows an edit button).
        IsCustomTemplateRole,
        /// true for the custom group's row (it shows an add button).
        IsCustomGroupRole,
    };

    explicit TagsPaletteModel(QObject *parent = nullptr);
    ~TagsPaletteModel() override;

    /// Replaces every group (a reset).
    void setGroupEntities(const QList<std::shared_ptr<TagEntitiesGroup>> &groups);
    const QList<std::shared_ptr<TagEntitiesGroup>> &groupEntities() const { return m_groups; }
    std::shared_ptr<TagEntitiesGroup> groupAt(qsizetype position) const { return m_groups.value(position); }
    /// Puts `group` at `position` in place of the old one; the other rows stay as they are.
    void replaceGroup(qsizetype position, const std::shared_ptr<TagEntitiesGroup> &group);

    // Changes of the entries of one top-level group.
    void insertEntity(qsizetype position, const std::shared_ptr<TagEntity> &entity, qsizetype index);
    void removeEntityAt(qsizetype position, qsizetype index);
    /// `to` counts in the list without the moved entry.
    void moveEntity(qsizetype position, qsizetype from, qsizetype to);
    /// The entry's row changed its look.
    void entityDidChange(const TagEntity *entity);

    /// The entry or group of an index (one of them is set, or neither for the root).
    TagsGroupChild itemAt(const QModelIndex &index) const;
    std::shared_ptr<TagEntity> entityAt(const QModelIndex &index) const { return itemAt(index).entity; }
    QModelIndex indexOfGroup(const TagEntitiesGroup *group) const;
    QModelIndex indexOfEntity(const TagEntity *entity) const;
    /// The top-level position of a top-level group's index, -1 for anything else.
    qsizetype topLevelPosition(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    /// The group a node lies in: null for a top-level group.
    struct Place {
        TagEntitiesGroup *parent = nullptr;
        int row = 0;
    };
    void rebuildIndex();
    void indexGroup(TagEntitiesGroup *group);
    const TagsGroupChild *childOf(const TagEntitiesGroup *parent, int row) const;

    QList<std::shared_ptr<TagEntitiesGroup>> m_groups;
    /// Node (group or entry pointer) → where it lies.
    QHash<const void *, Place> m_places;
};

} // namespace orvane
