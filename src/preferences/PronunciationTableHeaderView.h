#pragma once
// The header of the pronunciation table: 24 pixels high, its titles drawn by
// PronunciationTableHeaderCell.
#include <QHeaderView>

namespace orvane {

class PronunciationTableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int Height = 24;

    explicit PronunciationTableHeaderView(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

} // namespace orvane
