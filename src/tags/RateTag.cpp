/*
 * Implements the rate tag as a ControlTag holding a real-number value. Its shared ArtworkTagClass
 * names one artwork for each of the global, first and last scopes and has a factory for default
 * tags. setRate records an undoable change, equality allows a small tolerance, and the
 * descriptions show the rate as an unsigned number for accessibility or with six decimals for
 * debugging.
 */
#include "tags/RateTag.h"

#include "tags/ArtworkTagClass.h"

#include <cmath>

namespace orvane {

RateTag::RateTag() : RateTag(RateTagValueMedium, ControlTagScopeGlobal) {}

RateTag::RateTag(double rate, ControlTagScope scope)
{
    setScopeType(scope);
    setControlTagValue(TagValue::fromReal(rate));
}

const ControlTagClass &RateTag::staticTagClass()
{
    static const ArtworkTagClass instance(
        ClassName, {QStringLiteral("Tag_Rate_Global"), QStringLiteral("Tag_Rate_First"), QStringLiteral("Tag_Rate_Last")},
        [] { return std::make_shared<RateTag>(); });
    return instance;
}

const ControlTagClass &RateTag::tagClass() const { return staticTagClass(); }

double RateTag::rate() const { return controlTagValue().toReal(); }

void RateTag::setRate(double rate)
{
    const double old = this->rate();
    // The comparison is exact, so a tiny difference still records an undo step, although
    // isEqualToControlTag would call the two tags equal.
    if (old == rate)
        return;
    commitValueChange(UndoActionNameKey, &RateTag::setRate, old, TagValue::fromReal(rate), true, false);
}

QString RateTag::axDescription() const
{
    return axText(QStringLiteral("RateTagAXDescription"), QStringLiteral("OpeningRateTagAXDescription"),
                  QStringLiteral("ClosingRateTagAXDescription"), truncatedToUnsigned(rate()));
}

TagEditingViewController *RateTag::editingViewController() const
{
    return sharedEditor(QStringLiteral("RateTagEditingViewController"));
}

bool RateTag::canUseTagValue(const TagValue &value) const { return value.isNull() || value.isNumber(); }

bool RateTag::isEqualToControlTag(const ControlTag &other) const
{
    const auto *tag = dynamic_cast<const RateTag *>(&other);
    // The tolerance treats rates that differ by less than ValueEpsilon as equal, e.g. 180.0 and
    // 180.00000001; the scope check comes from the base class.
    return ControlTag::isEqualToControlTag(other) && tag && std::fabs(rate() - tag->rate()) < ValueEpsilon;
}

void RateTag::setupDefaultValue() { setControlTagValue(TagValue::fromReal(RateTagValueMedium)); }

QString RateTag::description() const
{
    // Six fixed decimals, e.g. ". Rate = 180.000000".
    return ControlTag::description() + QStringLiteral(". Rate = %1").arg(rate(), 0, 'f', 6);
}

} // namespace orvane
