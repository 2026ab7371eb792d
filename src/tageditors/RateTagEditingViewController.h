/*
 * Declares the rate-tag popover, which supplies the base class's value accessors.
 */
#pragma once
// The popover editor of rate tags.
#include "tageditors/SpeechValueTagEditingViewController.h"

namespace orvane {

class RateTag;

class RateTagEditingViewController final : public SpeechValueTagEditingViewController {
public:
    static inline const QString ClassName = QStringLiteral("RateTagEditingViewController");

    RateTagEditingViewController();

    std::shared_ptr<RateTag> rateTag() const;

protected:
    double tagValue() const override;
    void setTagValue(double value) override;
};

} // namespace orvane
