#pragma once
// The rows of the languages table: the active languages in the user's order and
// the inactive ones sorted by name, each group under a group row. With A active
// and I inactive languages: row 0 heads the active group, rows 1..A are the
// active languages, row A+1 heads the inactive group, rows A+2..A+I+1 are the
// inactive languages.
//
// Rows are dragged as LanguageEntity within the table and dropped between rows:
// into the active group (reordering or including) or into the inactive group
// (excluding, at its sorted place). Each change moves one row, marks the shared
// TTSLanguage objects active or inactive, and emits activeLanguagesChanged so
// that the owner stores the active codes.
#include "speech/TTSLanguage.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvane {

class LanguageEntity;

class LanguageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IsGroupRowRole = Qt::UserRole + 1, LanguageCodeRole };

    explicit LanguageListModel(QObject *parent = nullptr);

    /// The flag image of a locale identifier, for the language rows.
    void setFlagProvider(std::function<QIcon(const QString &localeIdentifier)> provider);

    /// Replaces both groups; the inactive group is sorted by display name.
    void setGroups(std::vector<TTSLanguagePtr> active, std::vector<TTSLanguagePtr> inactive);
    const std::vector<TTSLanguagePtr> &activeLanguages() const { return m_active; }
    const std::vector<TTSLanguagePtr> &inactiveLanguages() const { return m_inactive; }
    QStringList activeLanguageCodes() const;
    /// The inactive group's order: display names in the file manager's order.
    static void sortInactive(std::vector<TTSLanguagePtr> &languages);

    int inactiveGroupRow() const { return int(m_active.size()) + 1; }
    bool isGroupRow(int row) const { return row == 0 || row == inactiveGroupRow(); }
    /// The language of a row; null for a group row or a row outside the table.
    TTSLanguagePtr languageAtRow(int row) const;
    /// The row of a language; -1 when it is not in the table.
    int rowOfLanguage(const TTSLanguagePtr &language) const;

    /// Whether a row may be dragged: not a group row, and not row 1 while it is
    /// the only active language.
    bool canDragRow(int row) const;
    /// The entity a drag of `row` carries; null when the row cannot be dragged.
    std::shared_ptr<LanguageEntity> entityForRow(int row) const;
    /// Whether a drop of `entity` between rows, above `row`, would move something.
    /// A drop on a row (`onRow`) or at row 0 is refused.
    bool validateDrop(const LanguageEntity &entity, int row, bool onRow = false) const;
    /// Carries out a drop above `row`; the language's new row, or none when refused.
    std::optional<int> acceptDrop(const LanguageEntity &entity, int row);
    /// Includes an inactive or excludes an active language; its new row, or none
    /// for a group row.
    std::optional<int> toggleInclusion(int row);
    /// Makes `language` the only active language (the pop-up layout).
    bool makeOnlyActive(const TTSLanguagePtr &language);

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

signals:
    /// The active group changed through a drop, the include box or the pop-up;
    /// `row` is the moved language's new row (-1 after makeOnlyActive).
    void activeLanguagesChanged(int row);

private:
    /// Moves the row `from` to the final row `to` (both in the table's rows).
    void moveRow(int from, int to, const std::function<void()> &change);
    /// Inserts into the inactive group at its sorted place; returns the index.
    int insertInactiveSorted(const TTSLanguagePtr &language);
    void removeFrom(std::vector<TTSLanguagePtr> &group, const TTSLanguagePtr &language);

    std::vector<TTSLanguagePtr> m_active;
    std::vector<TTSLanguagePtr> m_inactive;
    std::function<QIcon(const QString &)> m_flags;
};

} // namespace orvane
