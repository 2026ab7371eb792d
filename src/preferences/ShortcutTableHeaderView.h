#pragma once
// The header of the shortcuts table: 24 points high, each title centred
// vertically on a white body between a line above and a line below in the
// header colour, in a grey text.
#include <QColor>
#include <QHeaderView>

namespace orvane {

class ShortcutTableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int HeaderHeight = 24;

    explicit ShortcutTableHeaderView(QWidget *parent = nullptr);

    /// The three colours shared by every header: border (the platform's header
    /// colour), body (white) and text (white 0.4).
    static QColor borderColor();
    static QColor bodyColor();
    static QColor textColor();

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

} // namespace orvane
