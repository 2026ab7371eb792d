/*
 * Binds the shared speech value editor to volume tags, reading and writing the volume through a
 * downcast of the edited tag.
 */
#include "tageditors/VolumeTagEditingViewController.h"

#include "tags/VolumeTag.h"

namespace orvane {

VolumeTagEditingViewController::VolumeTagEditingViewController()
    : SpeechValueTagEditingViewController(ClassName, VolumeTag::staticTagClass(), SpeechValueControls::Kind::Volume)
{
}

std::shared_ptr<VolumeTag> VolumeTagEditingViewController::volumeTag() const
{
    return std::static_pointer_cast<VolumeTag>(speechControlTag());
}

// With no tag the controls are given 0. The downcast relies on the base accepting only tags of the
// volume class.
double VolumeTagEditingViewController::tagValue() const { return volumeTag() ? volumeTag()->volume() : 0; }

void VolumeTagEditingViewController::setTagValue(double value)
{
    if (const std::shared_ptr<VolumeTag> tag = volumeTag())
        tag->setVolume(value);
}

} // namespace orvane
