/*
 * A small widget holding one play/stop button with 2-pixel margins. Its clicks are forwarded as
 * the cell's own clicked signal, and playStopButton exposes the button so its look can be changed.
 */
#include "PronunciationDemoCellView.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orvane {

PronunciationDemoCellView::PronunciationDemoCellView(QWidget *parent) : QWidget(parent), m_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("PronunciationDemoCellView"));
    m_button->setObjectName(QStringLiteral("playStopButton"));
    // The button never becomes a dialog's default, so Return does not press it.
    m_button->setAutoDefault(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &PronunciationDemoCellView::clicked);
}

} // namespace orvane
