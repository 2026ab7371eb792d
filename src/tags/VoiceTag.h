#pragma once
// A voice tag: the voice (OVVoiceIdentifier) to read with, stored unchanged.
#include "tags/ControlTag.h"
#include "tags/OVVoiceIdentifier.h"

namespace orvane {

class VoiceTag : public ControlTag {
public:
    static inline const QString ClassName = QStringLiteral("VoiceTag");
    static inline const QString UndoActionNameKey = QStringLiteral("VoiceTagUndoRedoActionName");

    /// The default voice (defaultTagVoiceIdentifier), global.
    VoiceTag();
    VoiceTag(const OVVoiceIdentifierPtr &voiceIdentifier, ControlTagScope scope);

    static const ControlTagClass &staticTagClass();
    const ControlTagClass &tagClass() const override;

    /// The identifier; null when there is none.
    OVVoiceIdentifierPtr voiceIdentifier() const;
    /// Undoable change; nothing for the same or an equal identifier. Tells the
    /// delegate of a value and a visual change.
    void setVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier);

    QString axDescription() const override;
    TagEditingViewController *editingViewController() const override;
    bool canUseTagValue(const TagValue &value) const override;
    /// The receiver's identifier equals the other's; a receiver without one is never equal.
    bool isEqualToControlTag(const ControlTag &other) const override;
    void setupDefaultValue() override;
    QString description() const override;
};

/// The identifier of the default voice, read anew at each call (TagVoicesProvider).
OVVoiceIdentifierPtr defaultTagVoiceIdentifier();

} // namespace orvane
