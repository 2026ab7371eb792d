/*
 * Fills the cell with a single check box, centered in a horizontal layout with no margins; callers
 * reach it through checkBox().
 */
#include "HotKeyTableActiveCellView.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace orvane {

HotKeyTableActiveCellView::HotKeyTableActiveCellView(QWidget *parent)
    : QWidget(parent), m_checkBox(new QCheckBox(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_checkBox, 0, Qt::AlignCenter);
}

} // namespace orvane
