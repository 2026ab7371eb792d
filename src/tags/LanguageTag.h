#pragma once
// A language tag: the language code (e.g. "en") to read in.
#include "tags/ControlTag.h"

namespace orvane {

class LanguageTag : public ControlTag {
public:
    static inline const QString ClassName = QStringLiteral("LanguageTag");
    static inline const QString UndoActionNameKey = QStringLiteral("LanguageTagUndoRedoActionName");

    /// The default language's code (TagVoicesProvider), global.
    LanguageTag();
    LanguageTag(const QString &languageCode, ControlTagScope scope);

    static const ControlTagClass &staticTagClass();
    const ControlTagClass &tagClass() const override;

    /// The code; a null QString when there is none.
    QString languageCode() const;
    /// Undoable change; nothing for an equal text (none equals only none). Tells
    /// the delegate of a value and a visual change.
    void setLanguageCode(const QString &languageCode);

    /// The language code of the default language, read anew at each call.
    static QString defaultLanguageCode();

    QString axDescription() const override;
    TagEditingViewController *editingViewController() const override;
    bool canUseTagValue(const TagValue &value) const override;
    /// Equal codes; a receiver without code is never equal.
    bool isEqualToControlTag(const ControlTag &other) const override;
    void setupDefaultValue() override;
    QString description() const override;
};

} // namespace orvane
