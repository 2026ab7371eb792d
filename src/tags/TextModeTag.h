/*
 * Declares the text-mode tag as a ControlTag subclass whose single setting is the character-mode
 * flag. The class name and undo key constants are what the implementation hands to its class
 * object and to commitValueChange.
 */
#pragma once
// A text-mode tag: YES reads the text character by character.
#include "tags/ControlTag.h"

namespace orvane {

class TextModeTag : public ControlTag {
public:
    static inline const QString ClassName = QStringLiteral("TextModeTag");
    static inline const QString UndoActionNameKey = QStringLiteral("CharacterModeTagUndoRedoActionName");

    /// NO, global.
    TextModeTag();
    // Sets the scope first, then stores characterMode as a bool tag value.
    TextModeTag(bool characterMode, ControlTagScope scope);

    static const ControlTagClass &staticTagClass();
    const ControlTagClass &tagClass() const override;

    bool isCharacterByCharacterMode() const;
    void setCharacterByCharacterMode(bool characterMode);

    QString axDescription() const override;
    TagEditingViewController *editingViewController() const override;
    bool canUseTagValue(const TagValue &value) const override;
    bool isEqualToControlTag(const ControlTag &other) const override;
    void setupDefaultValue() override;
    QString description() const override;
};

} // namespace orvane
