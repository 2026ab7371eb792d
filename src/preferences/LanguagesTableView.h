#pragma once
// The table of the Languages tab: one column over a LanguageListModel. Group rows
// cannot be selected (clicking one keeps the selection), the selection can be
// locked (while a voice sample plays), and only drags that started in this very
// table are accepted.
#include <QTableView>

#include <functional>

namespace orvane {

class LanguagesTableView : public QTableView {
    Q_OBJECT
public:
    explicit LanguagesTableView(QWidget *parent = nullptr);

    /// While it answers true, the selection cannot change.
    void setSelectionLocked(std::function<bool()> locked) { m_locked = std::move(locked); }
    /// The selected row; -1 when none.
    int selectedRow() const;
    void selectRow(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    std::function<bool()> m_locked;
};

} // namespace orvane
