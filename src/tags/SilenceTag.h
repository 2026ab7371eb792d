#pragma once
// A silence tag: a pause of a number of milliseconds. Always global.
#include "tags/ControlTag.h"

namespace orvane {

class SilenceTag : public ControlTag {
public:
    static inline const QString ClassName = QStringLiteral("SilenceTag");
    static inline const QString UndoActionNameKey = QStringLiteral("SilenceTagUndoRedoActionName");
    static constexpr uint64_t DefaultTimeInterval = 1000;

    /// 1000 ms.
    SilenceTag();
    explicit SilenceTag(uint64_t milliseconds);

    static const ControlTagClass &staticTagClass();
    const ControlTagClass &tagClass() const override;

    uint64_t silenceTimeInterval() const;
    /// Undoable change; nothing when the interval is the same.
    void setSilenceTimeInterval(uint64_t milliseconds);

    QString axDescription() const override;
    TagEditingViewController *editingViewController() const override;
    bool canUseTagValue(const TagValue &value) const override;
    bool isEqualToControlTag(const ControlTag &other) const override;
    void setupDefaultValue() override;
    QString description() const override;
};

} // namespace orvane
