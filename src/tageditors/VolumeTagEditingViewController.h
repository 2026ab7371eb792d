/*
 * Declares the volume editor: the name the factory looks it up by, and the two value hooks the
 * shared speech value editor calls.
 */
#pragma once
// The popover editor of volume tags.
#include "tageditors/SpeechValueTagEditingViewController.h"

namespace orvane {

class VolumeTag;

class VolumeTagEditingViewController final : public SpeechValueTagEditingViewController {
public:
    static inline const QString ClassName = QStringLiteral("VolumeTagEditingViewController");

    VolumeTagEditingViewController();

    std::shared_ptr<VolumeTag> volumeTag() const;

protected:
    double tagValue() const override;
    void setTagValue(double value) override;
};

} // namespace orvane
