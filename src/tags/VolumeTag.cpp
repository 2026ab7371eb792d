/*
 * Implements a control tag whose value is a real volume, 0.5 by default both at construction and
 * in setupDefaultValue. The class object is built once and ties the class name to three artwork
 * names and a factory. setVolume records undoable changes, while equality allows a difference
 * below ValueEpsilon.
 */
#include "tags/VolumeTag.h"

#include "tags/ArtworkTagClass.h"

#include <cmath>

namespace orvane {

VolumeTag::VolumeTag() : VolumeTag(VolumeTagValueMedium, ControlTagScopeGlobal) {}

VolumeTag::VolumeTag(double volume, ControlTagScope scope)
{
    setScopeType(scope);
    setControlTagValue(TagValue::fromReal(volume));
}

const ControlTagClass &VolumeTag::staticTagClass()
{
    static const ArtworkTagClass instance(ClassName,
                                          {QStringLiteral("Tag_Volume_Global"), QStringLiteral("Tag_Volume_First"),
                                           QStringLiteral("Tag_Volume_Last")},
                                          [] { return std::make_shared<VolumeTag>(); });
    return instance;
}

const ControlTagClass &VolumeTag::tagClass() const { return staticTagClass(); }

double VolumeTag::volume() const { return controlTagValue().toReal(); }

void VolumeTag::setVolume(double volume)
{
    const double old = this->volume();
    // This check is exact, so a change too small for isEqualToControlTag to notice still becomes
    // an undo step.
    if (old == volume)
        return;
    // The flags are true and false: the change is reported as a value change but not as a visual
    // one, unlike VoiceTag.
    commitValueChange(UndoActionNameKey, &VolumeTag::setVolume, old, TagValue::fromReal(volume), true, false);
}

QString VolumeTag::axDescription() const
{
    // Percent, truncated: 0.755 reads as 75.
    const uint64_t shown = truncatedToUnsigned(volume() * 100.0);
    return axText(QStringLiteral("VolumeTagAXDescription"), QStringLiteral("OpeningVolumeTagAXDescription"),
                  QStringLiteral("ClosingVolumeTagAXDescription"), shown);
}

TagEditingViewController *VolumeTag::editingViewController() const
{
    return sharedEditor(QStringLiteral("VolumeTagEditingViewController"));
}

bool VolumeTag::canUseTagValue(const TagValue &value) const { return value.isNull() || value.isNumber(); }

bool VolumeTag::isEqualToControlTag(const ControlTag &other) const
{
    const auto *tag = dynamic_cast<const VolumeTag *>(&other);
    // fabs makes the volume test symmetric, so swapping receiver and argument does not change that
    // part of the answer.
    return ControlTag::isEqualToControlTag(other) && tag && std::fabs(volume() - tag->volume()) < ValueEpsilon;
}

void VolumeTag::setupDefaultValue() { setControlTagValue(TagValue::fromReal(VolumeTagValueMedium)); }

QString VolumeTag::description() const
{
    // Uses six decimals, so a volume of 0.5 reads ". Volume = 0.500000".
    return ControlTag::description() + QStringLiteral(". Volume = %1").arg(volume(), 0, 'f', 6);
}

} // namespace orvane
