/*
 * Serves the pronunciation table's rows straight from the list the constructor's callback returns,
 * calling it again on every query so the model keeps no copy of its own. The two text columns give
 * each entry's original text and custom pronunciation. The voice and demo columns give no cell
 * data but still have header titles and identifiers. Because the model never writes, the list's
 * owner must wrap each change in reloadData, reloadRow or a single-row insert or remove pair so
 * that views stay in step.
 */
#include "PronunciationTableModel.h"

#include "platform/foundation/Localization.h"

namespace orvane {

using platform::localized;

PronunciationTableModel::PronunciationTableModel(std::function<const PronunciationList &()> list, QObject *parent)
    : QAbstractTableModel(parent), m_list(std::move(list))
{
}

int PronunciationTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so the children of a valid parent have no rows. The count is read from
    // the list on each call, so it matches what views last saw only if the owner announced its
    // change.
    return parent.isValid() ? 0 : int(m_list().size());
}

int PronunciationTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PronunciationTableModel::data(const QModelIndex &index, int role) const
{
    // Display, edit and tooltip roles all get the same text. Every other role gets an empty
    // variant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    const PronunciationList &list = m_list();
    // A row past the list's end, or an entry slot that tests false, shows as a blank cell instead
    // of being dereferenced.
    if (index.row() >= list.size() || !list[index.row()])
        return {};
    const Pronunciation &entry = *list[index.row()];
    switch (index.column()) {
    case OriginalTextColumn:
        return entry.originalText();
    case CustomPronunciationColumn:
        // A null custom pronunciation is reported as an empty string, so the cell always carries a
        // non-null string.
        return entry.customPronunciation().isNull() ? QStringLiteral("") : entry.customPronunciation();
    default:
        return {};
    }
}

QVariant PronunciationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // The identifier is answered for any section before the display-role check, so a view can map
    // sections to stable names that do not depend on the localized titles.
    if (role == IdentifierRole)
        return identifierForColumn(section);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case OriginalTextColumn:
        return localized(QStringLiteral("OriginalTextColumnTitle"));
    case CustomPronunciationColumn:
        return localized(QStringLiteral("CustomPronunciationColumnTitle"));
    case VoiceIdColumn:
        return localized(QStringLiteral("PronunciationVoiceColumnTitle"));
    case DemoColumn:
        return localized(QStringLiteral("PronunciationDemoColumnTitle"));
    default:
        return {};
    }
}

Qt::ItemFlags PronunciationTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the two text columns get ItemIsEditable. The voice and demo cells are just enabled and
    // selectable.
    if (index.column() == OriginalTextColumn || index.column() == CustomPronunciationColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QString PronunciationTableModel::identifierForColumn(int column)
{
    switch (column) {
    case OriginalTextColumn:
        return OriginalTextIdentifier;
    case CustomPronunciationColumn:
        return CustomPronunciationIdentifier;
    case VoiceIdColumn:
        return VoiceIdIdentifier;
    case DemoColumn:
        return DemoIdentifier;
    default:
        return {};
    }
}

int PronunciationTableModel::columnForIdentifier(const QString &identifier)
{
    // Linear search over the four columns. For example, "VoiceIdIdentifier" returns 2, and a
    // string matching none returns -1.
    for (int column = 0; column < ColumnCount; ++column) {
        if (identifierForColumn(column) == identifier)
            return column;
    }
    return -1;
}

void PronunciationTableModel::reloadData()
{
    // The reset pair is empty because the list has already changed by this point; the reset makes
    // every view query row count and data again.
    beginResetModel();
    endResetModel();
}

void PronunciationTableModel::reloadRow(int row)
{
    // Rows outside the current count are ignored. For a valid row, dataChanged spans columns 0
    // through ColumnCount - 1, which is 0 to 3.
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

} // namespace orvane
