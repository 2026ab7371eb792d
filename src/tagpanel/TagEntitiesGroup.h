#pragma once
// A node of the tags palette: a labelled, ordered list of palette entries or of
// nested groups, and the factory of the palette's four top-level groups: the
// document's custom tag templates, the built-in tags, the active languages and
// the installed voices (by language, country and gender).
//
// The custom group holds the document's template objects themselves. Main thread only.
#include "tags/TagValueContainer.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

class CustomTagTemplate;
class TagEntity;
class VoicesManager;

enum TagsGroupIndexType : quint64 {
    TagsGroupIndexTypeCustom = 0,
    TagsGroupIndexTypeDefault = 1,
    TagsGroupIndexTypeLanguage = 2,
    TagsGroupIndexTypeVoice = 3,
};

class TagEntitiesGroup;

/// One child of a group: an entry or a nested group (exactly one is set).
struct TagsGroupChild {
    std::shared_ptr<TagEntity> entity;
    std::shared_ptr<TagEntitiesGroup> group;
};

class TagEntitiesGroup {
public:
    static inline const QString UndefinedCountryCode = QStringLiteral("undefinedCountryCode");
    /// Above this many voices a country's voices are grouped by gender.
    static constexpr qsizetype MaxVoicesWithoutGenderGroups = 5;

    TagEntitiesGroup() = default;
    /// An empty list leaves the children absent.
    explicit TagEntitiesGroup(const QList<TagsGroupChild> &children);

    const QString &label() const { return m_label; }
    void setLabel(const QString &label) { m_label = label; }
    /// The children in display order; none until the first insertion when made empty.
    const std::optional<QList<TagsGroupChild>> &children() const { return m_children; }
    qsizetype childCount() const { return m_children ? m_children->size() : 0; }

    /// Creates the list when absent, then inserts at `index` (clamped to the list).
    void insertTagEntity(const std::shared_ptr<TagEntity> &entity, qsizetype index);
    /// Creates the list when absent, then appends an entry or a nested group.
    void appendChild(const TagsGroupChild &child);
    /// Removes the entry (by identity); nothing when the list is absent.
    void removeTagEntity(const TagEntity *entity);
    /// Replaces every child by the entries; nothing when the list is absent.
    void replaceByTagEntities(const QList<std::shared_ptr<TagEntity>> &entities);
    /// The index of the entry (by identity), -1 when it is not a child.
    qsizetype indexOfEntity(const TagEntity *entity) const;

    /// Builds one group; null for an index of 4 or more. `templates` is read for
    /// the custom group only; `voices` null: the application's voices manager.
    static std::shared_ptr<TagEntitiesGroup>
    tagsGroupEntityForIndexType(quint64 indexType, const QList<std::shared_ptr<CustomTagTemplate>> &templates,
                                VoicesManager *voices = nullptr);
    /// Language group only: the entry's image becomes the flag of its language's
    /// current default voice. Any other index does nothing.
    static void updatePanelImageForTagEntity(TagEntity &entity, quint64 indexType, VoicesManager *voices = nullptr);

private:
    QString m_label;
    std::optional<QList<TagsGroupChild>> m_children;
};

} // namespace orvane
