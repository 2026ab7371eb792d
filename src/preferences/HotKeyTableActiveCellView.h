#pragma once
// The Active cell of a shortcuts table row: a check box.
#include <QWidget>

class QCheckBox;

namespace orvane {

class HotKeyTableActiveCellView : public QWidget {
    Q_OBJECT
public:
    explicit HotKeyTableActiveCellView(QWidget *parent = nullptr);
    QCheckBox *checkBox() const { return m_checkBox; }

private:
    QCheckBox *m_checkBox;
};

} // namespace orvane
