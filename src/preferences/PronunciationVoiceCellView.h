#pragma once
// The voice cell of a pronunciation table row: a pop-up of the language's voices
// headed by the item that applies the entry to all of them.
#include <QWidget>

class QComboBox;

namespace orvane {

class PronunciationVoiceCellView : public QWidget {
    Q_OBJECT
public:
    explicit PronunciationVoiceCellView(QWidget *parent = nullptr);
    QComboBox *popUpButton() const { return m_popUp; }

signals:
    /// The user chose an item.
    void voiceChosen();

private:
    QComboBox *m_popUp;
};

} // namespace orvane
