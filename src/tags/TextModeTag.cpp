/*
 * Implements a control tag whose value is a bool, kept in the control tag value and read back with
 * toBool. The class object is built once and ties the class name to three artwork names and a
 * factory for default tags. Each real change to the flag goes through commitValueChange, so it can
 * be undone under UndoActionNameKey.
 */
#include "tags/TextModeTag.h"

#include "platform/foundation/Localization.h"
#include "tags/ArtworkTagClass.h"

namespace orvane {

TextModeTag::TextModeTag() : TextModeTag(false, ControlTagScopeGlobal) {}

TextModeTag::TextModeTag(bool characterMode, ControlTagScope scope)
{
    setScopeType(scope);
    setControlTagValue(TagValue::fromBool(characterMode));
}

const ControlTagClass &TextModeTag::staticTagClass()
{
    // The class object is a function-local static, so it is built on the first call and then
    // shared by every later call and by tagClass().
    static const ArtworkTagClass instance(
        ClassName, {QStringLiteral("Tag_Text_Global"), QStringLiteral("Tag_Text_First"), QStringLiteral("Tag_Text_Last")},
        [] { return std::make_shared<TextModeTag>(); });
    return instance;
}

const ControlTagClass &TextModeTag::tagClass() const { return staticTagClass(); }

bool TextModeTag::isCharacterByCharacterMode() const { return controlTagValue().toBool(); }

void TextModeTag::setCharacterByCharacterMode(bool characterMode)
{
    const bool old = isCharacterByCharacterMode();
    // Returning on an equal value keeps a no-op from becoming an undo step.
    if (old == characterMode)
        return;
    commitValueChange(UndoActionNameKey, &TextModeTag::setCharacterByCharacterMode, old,
                      TagValue::fromBool(characterMode), true, false);
}

QString TextModeTag::axDescription() const
{
    const QString mode = platform::localized(isCharacterByCharacterMode() ? QStringLiteral("TextModeTagLiteralModeValue")
                                                                          : QStringLiteral("TextModeTagNormalModeValue"));
    return axText(QStringLiteral("TextModeTagAXDescription"), QStringLiteral("OpeningTextModeTagAXDescription"),
                  QStringLiteral("ClosingTextModeTagAXDescription"), mode);
}

TagEditingViewController *TextModeTag::editingViewController() const
{
    return sharedEditor(QStringLiteral("TextModeTagEditingViewController"));
}

bool TextModeTag::canUseTagValue(const TagValue &value) const { return value.isNull() || value.isNumber(); }

bool TextModeTag::isEqualToControlTag(const ControlTag &other) const
{
    const auto *tag = dynamic_cast<const TextModeTag *>(&other);
    // The dynamic_cast yields null for a tag of another class, which makes the result false even
    // when the base comparison succeeds.
    return ControlTag::isEqualToControlTag(other) && tag
        && isCharacterByCharacterMode() == tag->isCharacterByCharacterMode();
}

void TextModeTag::setupDefaultValue() { setControlTagValue(TagValue::fromBool(false)); }

QString TextModeTag::description() const
{
    // For example, a tag in character mode adds ". isCharacterByCharacterMode = YES" to the base
    // description.
    return ControlTag::description()
        + QStringLiteral(". isCharacterByCharacterMode = %1")
              .arg(isCharacterByCharacterMode() ? QStringLiteral("YES") : QStringLiteral("NO"));
}

} // namespace orvane
