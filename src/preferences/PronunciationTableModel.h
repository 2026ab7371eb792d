#pragma once
// The rows of the pronunciation table: one per entry of the editor's working
// list, in list order, with the columns original text, custom pronunciation,
// voice and demonstration (the last two are drawn by cell widgets). The two text
// columns are edited through the editor, never written here.
#include "speech/Pronunciation.h"

#include <QAbstractTableModel>

#include <functional>

namespace orvane {

class PronunciationTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { OriginalTextColumn, CustomPronunciationColumn, VoiceIdColumn, DemoColumn, ColumnCount };
    /// The role under which headerData gives a column's identifier.
    static constexpr int IdentifierRole = Qt::UserRole + 1;
    static inline const QString OriginalTextIdentifier = QStringLiteral("OriginalTextIdentifier");
    static inline const QString CustomPronunciationIdentifier = QStringLiteral("CustomPronunciationIdentifier");
    static inline const QString VoiceIdIdentifier = QStringLiteral("VoiceIdIdentifier");
    static inline const QString DemoIdentifier = QStringLiteral("DemoIdentifier");

    /// `list` gives the editor's working list at each call.
    explicit PronunciationTableModel(std::function<const PronunciationList &()> list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QString identifierForColumn(int column);
    /// -1 for an unknown identifier.
    static int columnForIdentifier(const QString &identifier);

    /// The list changed as a whole.
    void reloadData();
    /// Every column of one row shows its entry again.
    void reloadRow(int row);
    /// Wrap a change of the list that appends one entry at `row` or removes the one at `row`.
    void beginInsertRow(int row) { beginInsertRows({}, row, row); }
    void endInsertRow() { endInsertRows(); }
    void beginRemoveRow(int row) { beginRemoveRows({}, row, row); }
    void endRemoveRow() { endRemoveRows(); }

private:
    std::function<const PronunciationList &()> m_list;
};

} // namespace orvane
