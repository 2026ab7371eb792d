#pragma once
// A chapter tag: a named bookmark to jump to. Always global. The title is none
// for an empty text and at most kMaxLengthOfBookmarkTitle UTF-16 units long.
#include "tags/ControlTag.h"

namespace orvane {

inline constexpr uint64_t kMaxLengthOfBookmarkTitle = 20;

class ChapterTag : public ControlTag {
public:
    static inline const QString ClassName = QStringLiteral("ChapterTag");
    static inline const QString UndoActionNameKey = QStringLiteral("ChapterTagUndoRedoActionName");

    /// No title.
    ChapterTag();
    explicit ChapterTag(const QString &title);

    static const ControlTagClass &staticTagClass();
    const ControlTagClass &tagClass() const override;

    /// The title; a null QString when there is none.
    QString title() const;
    /// Undoable change; none and the empty text count as equal; a longer text is
    /// cut to its first 20 units (never inside a surrogate pair). Posts the value
    /// notification but calls no delegate operation.
    void setTitle(const QString &title);
    /// What setTitle stores for a text: null for none or empty, else at most 20 units.
    static QString storedTitle(const QString &title);

    QString axDescription() const override;
    TagEditingViewController *editingViewController() const override;
    bool canUseTagValue(const TagValue &value) const override;
    /// Both titles empty (none or length 0), or equal text.
    bool isEqualToControlTag(const ControlTag &other) const override;
    void setupDefaultValue() override;
    QString description() const override;
};

} // namespace orvane
