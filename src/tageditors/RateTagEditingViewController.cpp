/*
 * Adapts the shared speech-value popover to rate tags: the base class drives the rate controls,
 * and this class only reads and writes the tag's rate.
 */
#include "tageditors/RateTagEditingViewController.h"

#include "tags/RateTag.h"

namespace orvane {

RateTagEditingViewController::RateTagEditingViewController()
    : SpeechValueTagEditingViewController(ClassName, RateTag::staticTagClass(), SpeechValueControls::Kind::Rate)
{
}

std::shared_ptr<RateTag> RateTagEditingViewController::rateTag() const
{
    return std::static_pointer_cast<RateTag>(speechControlTag());
}

// Without a tag, the controls show 0.
double RateTagEditingViewController::tagValue() const { return rateTag() ? rateTag()->rate() : 0; }

void RateTagEditingViewController::setTagValue(double value)
{
    if (const std::shared_ptr<RateTag> tag = rateTag())
        tag->setRate(value);
}

} // namespace orvane
