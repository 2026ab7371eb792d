/*
 * Holds a yes/no control value that says whether text is skipped, with the scope chosen at
 * construction. The default tag is global and true, and the class object lists three artwork names
 * with a factory that makes that default. Changes go through commitValueChange with the setter and
 * the old value, and the accessibility text is picked by scope.
 */
#include "tags/SkipTextTag.h"

#include "platform/foundation/Localization.h"
#include "tags/ArtworkTagClass.h"

namespace orvane {

SkipTextTag::SkipTextTag() : SkipTextTag(true, ControlTagScopeGlobal) {}

SkipTextTag::SkipTextTag(bool skipText, ControlTagScope scope)
{
    setScopeType(scope);
    setControlTagValue(TagValue::fromBool(skipText));
}

const ControlTagClass &SkipTextTag::staticTagClass()
{
    static const ArtworkTagClass instance(ClassName,
                                          {QStringLiteral("Tag_DoNotRead_Global"), QStringLiteral("Tag_DoNotRead_First"),
                                           QStringLiteral("Tag_DoNotRead_Last")},
                                          [] { return std::make_shared<SkipTextTag>(); });
    return instance;
}

const ControlTagClass &SkipTextTag::tagClass() const { return staticTagClass(); }

bool SkipTextTag::skipText() const { return controlTagValue().toBool(); }

void SkipTextTag::setSkipText(bool skipText)
{
    const bool old = this->skipText();
    if (old == skipText)
        return;
    // Returns early when the value is unchanged, so setting the same value commits nothing.
    commitValueChange(UndoActionNameKey, &SkipTextTag::setSkipText, old, TagValue::fromBool(skipText), true, false);
}

QString SkipTextTag::axDescription() const
{
    switch (scopeType()) {
    case ControlTagScopeGlobal: return platform::localized(QStringLiteral("SkipTextTagAXDescription"));
    case ControlTagScopeLocalBegin: return platform::localized(QStringLiteral("OpeningSkipTextTagAXDescription"));
    case ControlTagScopeLocalEnd: return platform::localized(QStringLiteral("ClosingSkipTextTagAXDescription"));
    // Any other scope value gets an empty string rather than a localized one.
    default: return {};
    }
}

TagEditingViewController *SkipTextTag::editingViewController() const
{
    return sharedEditor(QStringLiteral("SkipTextTagEditingViewController"));
}

bool SkipTextTag::canUseTagValue(const TagValue &value) const { return value.isNull() || value.isNumber(); }

bool SkipTextTag::isEqualToControlTag(const ControlTag &other) const
{
    const auto *tag = dynamic_cast<const SkipTextTag *>(&other);
    // The base comparison runs first; a tag of another class makes the cast null and the result
    // false.
    return ControlTag::isEqualToControlTag(other) && tag && skipText() == tag->skipText();
}

void SkipTextTag::setupDefaultValue() { setControlTagValue(TagValue::fromBool(true)); }

} // namespace orvane
