/*
 * Builds the voice cell: a combo box inside 2-pixel margins, sized for ten characters plus an
 * icon, whose activations are forwarded as voiceChosen.
 */
#include "PronunciationVoiceCellView.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace orvane {

PronunciationVoiceCellView::PronunciationVoiceCellView(QWidget *parent) : QWidget(parent), m_popUp(new QComboBox(this))
{
    setObjectName(QStringLiteral("PronunciationVoiceCellView"));
    m_popUp->setObjectName(QStringLiteral("popUpButton"));
    m_popUp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_popUp->setMinimumContentsLength(10);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_popUp);
    // QComboBox::activated fires only on user choices, so filling or selecting items in code does
    // not emit voiceChosen.
    connect(m_popUp, &QComboBox::activated, this, &PronunciationVoiceCellView::voiceChosen);
}

} // namespace orvane
