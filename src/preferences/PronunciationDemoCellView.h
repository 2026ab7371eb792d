#pragma once
// The demonstration cell of a pronunciation table row: a button that plays the
// entry's replacement, or stops it while it plays.
#include <QWidget>

class QPushButton;

namespace orvane {

class PronunciationDemoCellView : public QWidget {
    Q_OBJECT
public:
    explicit PronunciationDemoCellView(QWidget *parent = nullptr);
    QPushButton *playStopButton() const { return m_button; }

signals:
    void clicked();

private:
    QPushButton *m_button;
};

} // namespace orvane
