/*
 * Hands each tracking and highlight call of the segmented control to its cell and drops the mouse
 * point, so the cell alone decides between clicks and holds. m_cell keeps a reference to this
 * control and reads the selected segment from it.
 */
#include "window/PlayOrStopToolbarSegmentedControl.h"

namespace orvane {

PlayOrStopToolbarSegmentedControl::PlayOrStopToolbarSegmentedControl(QWidget *parent)
    : SegmentedControl(parent), m_cell(*this)
{
}

PlayOrStopToolbarSegmentedControl::~PlayOrStopToolbarSegmentedControl() = default;

bool PlayOrStopToolbarSegmentedControl::startTracking(const QPoint &) { return m_cell.startTracking(); }

bool PlayOrStopToolbarSegmentedControl::continueTracking(const QPoint &) { return m_cell.continueTracking(); }

void PlayOrStopToolbarSegmentedControl::stopTracking(const QPoint &, bool mouseIsUp) { m_cell.stopTracking(mouseIsUp); }

void PlayOrStopToolbarSegmentedControl::setHighlighted(bool highlighted) { m_cell.setHighlighted(highlighted); }

} // namespace orvane
