#pragma once
// A volume tag: the speech volume as a fraction 0.0 to 1.0 (a double).
#include "tags/ControlTag.h"

namespace orvane {

inline constexpr double VolumeTagValueLow = 0.25;
inline constexpr double VolumeTagValueMedium = 0.5;
inline constexpr double VolumeTagValueHigh = 1.0;
inline constexpr double kMinVolumeTagValueInPercents = 0.0;
inline constexpr double kMaxVolumeTagValueInPercents = 100.0;

class VolumeTag : public ControlTag {
public:
    static inline const QString ClassName = QStringLiteral("VolumeTag");
    static inline const QString UndoActionNameKey = QStringLiteral("VolumeTagUndoRedoActionName");

    /// 0.5, global.
    VolumeTag();
    VolumeTag(double volume, ControlTagScope scope);

    static const ControlTagClass &staticTagClass();
    const ControlTagClass &tagClass() const override;

    double volume() const;
    /// Undoable change; nothing when the volume is exactly the same.
    void setVolume(double volume);

    QString axDescription() const override;
    TagEditingViewController *editingViewController() const override;
    bool canUseTagValue(const TagValue &value) const override;
    /// Same scope, a VolumeTag, volumes within the single-precision epsilon.
    bool isEqualToControlTag(const ControlTag &other) const override;
    void setupDefaultValue() override;
    QString description() const override;
};

} // namespace orvane
