#pragma once
// A skip-text tag: YES means the following (or enclosed) text is not read.
#include "tags/ControlTag.h"

namespace orvane {

class SkipTextTag : public ControlTag {
public:
    static inline const QString ClassName = QStringLiteral("SkipTextTag");
    static inline const QString UndoActionNameKey = QStringLiteral("SkipTextTagUndoRedoActionName");

    /// YES, global.
    SkipTextTag();
    SkipTextTag(bool skipText, ControlTagScope scope);

    static const ControlTagClass &staticTagClass();
    const ControlTagClass &tagClass() const override;

    bool skipText() const;
    void setSkipText(bool skipText);

    QString axDescription() const override;
    TagEditingViewController *editingViewController() const override;
    bool canUseTagValue(const TagValue &value) const override;
    bool isEqualToControlTag(const ControlTag &other) const override;
    void setupDefaultValue() override;
};

} // namespace orvane
