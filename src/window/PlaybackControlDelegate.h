#pragma once
// What the toolbar's play control tells its owner (the document window) about a
// press on one of its segments: a click, or a hold of 0.33 s and its end. Every
// operation is required; `segment` is the index the control reports as selected.
// Main thread only.

namespace orvane {

class SegmentedControl;

class PlaybackControlDelegate {
public:
    virtual ~PlaybackControlDelegate() = default;

    /// The mouse was released on a segment without a hold having started.
    virtual void segmentedControlSegmentClicked(SegmentedControl &control, int segment) = 0;
    /// A press has lasted 0.33 s.
    virtual void segmentedControlSegmentStartHolding(SegmentedControl &control, int segment) = 0;
    /// A hold ended: the mouse was released, or the segment lost its highlight.
    virtual void segmentedControlSegmentStopHolding(SegmentedControl &control, int segment) = 0;
    /// Asked when a press begins: whether holding it may start something.
    virtual bool segmentedControlShouldExecuteHoldingModeForSegment(SegmentedControl &control, int segment) = 0;
};

} // namespace orvane
