#pragma once
// A rate tag: the speech rate in words per minute (a double) from its place on,
// or inside its pair. Values are not clamped; the editor keeps them in range.
#include "tags/ControlTag.h"

namespace orvane {

inline constexpr double RateTagValueLow = 100.0;
inline constexpr double RateTagValueMedium = 180.0;
inline constexpr double RateTagValueHigh = 330.0;
inline constexpr double kMinRateTagValue = 10.0;
inline constexpr double kMaxRateTagValue = 800.0;

class RateTag : public ControlTag {
public:
    static inline const QString ClassName = QStringLiteral("RateTag");
    static inline const QString UndoActionNameKey = QStringLiteral("RateTagUndoRedoActionName");

    /// 180 words per minute, global.
    RateTag();
    RateTag(double rate, ControlTagScope scope);

    static const ControlTagClass &staticTagClass();
    const ControlTagClass &tagClass() const override;

    /// The rate; 0 with an empty box.
    double rate() const;
    /// Undoable change (see ControlTag); nothing when the rate is exactly the same.
    void setRate(double rate);

    QString axDescription() const override;
    TagEditingViewController *editingViewController() const override;
    /// Null or a number.
    bool canUseTagValue(const TagValue &value) const override;
    /// Same scope, a RateTag, rates within the single-precision epsilon.
    bool isEqualToControlTag(const ControlTag &other) const override;
    void setupDefaultValue() override;
    QString description() const override;
};

} // namespace orvane
