#pragma once
// A control tag made from a custom tag template. It has no speech value of its
// own at first: it reads every one of the twelve speech settings from its
// template, so a change of the template changes every tag that follows it. The
// first change made on the tag itself gives it a private copy of all twelve
// values (it is customized); returning to the template makes it follow the
// template again and keeps the copies.
//
// Its value (shared by both tags of a pair through the box) is a dictionary:
// "CTPTagTemplate" (the template), "IsTagCustomized" and the twelve copies
// "CTPLanguageEnabled" … "CTPSilence".
#include "tags/ControlTag.h"
#include "tags/CustomTagProperties.h"

#include <QString>

#include <memory>
#include <optional>

namespace orvane {

class CustomTagTemplate;

class CustomTag final : public ControlTag, public CustomTagProperties {
public:
    static inline const QString ClassName = QStringLiteral("CustomTag");

    static inline const QString TagTemplateKey = QStringLiteral("CTPTagTemplate");
    static inline const QString IsTagCustomizedKey = QStringLiteral("IsTagCustomized");
    static inline const QString LanguageEnabledKey = QStringLiteral("CTPLanguageEnabled");
    static inline const QString LanguageCodeKey = QStringLiteral("CTPLanguageCode");
    static inline const QString VoiceEnabledKey = QStringLiteral("CTPVoiceEnabled");
    static inline const QString VoiceIdentifierKey = QStringLiteral("CTPVoiceIdentifier");
    static inline const QString TextModeEnabledKey = QStringLiteral("CTPTextModeEnabled");
    static inline const QString CharacterByCharacterModeKey = QStringLiteral("CTPCharacterByCharacterMode");
    static inline const QString RateEnabledKey = QStringLiteral("CTPRateEnabled");
    static inline const QString RateKey = QStringLiteral("CTPRate");
    static inline const QString VolumeEnabledKey = QStringLiteral("CTPVolumeEnabled");
    static inline const QString VolumeKey = QStringLiteral("CTPVolume");
    static inline const QString SilenceEnabledKey = QStringLiteral("CTPSilenceEnabled");
    static inline const QString SilenceKey = QStringLiteral("CTPSilence");

    static inline const QString PropertyUndoActionNameKey = QStringLiteral("CustomTagPropertyUndoRedoActionName");
    static inline const QString RevertToTemplateUndoActionNameKey =
        QStringLiteral("CustomTagRevertToMasterUndoRedoActionName");

    /// The twelve speech settings in their order.
    enum class Property {
        LanguageEnabled, LanguageCode, VoiceEnabled, VoiceIdentifier, TextModeEnabled, CharacterByCharacterMode,
        RateEnabled, Rate, VolumeEnabled, Volume, SilenceEnabled, Silence
    };
    /// The dictionary key of a setting.
    static const QString &keyOf(Property property);

    /// No template, global.
    CustomTag();
    /// A tag following `tagTemplate` (none allowed) with a new value dictionary; not customized.
    CustomTag(const std::shared_ptr<CustomTagTemplate> &tagTemplate, ControlTagScope scope);

    static const ControlTagClass &staticTagClass();
    const ControlTagClass &tagClass() const override;
    /// Registers the class and CustomTagTemplate for decoding; once.
    static void registerCodingClass();

    /// The template the tag is made from; null when it has none.
    std::shared_ptr<CustomTagTemplate> tagTemplate() const;
    /// Rebinds the tag to another template, without undo or notification. A null
    /// template is refused (logged).
    void setTagTemplate(const std::shared_ptr<CustomTagTemplate> &tagTemplate);
    /// Whether the tag follows its own copies ("IsTagCustomized").
    bool isCustomized() const;

    // The effective settings: the tag's own copies while customized (a missing
    // copy reads off, 0 or none), else the template's (none without a template).
    // Setters compare with the effective value and, on a change, customize the tag
    // (undoable, "CustomTagPropertyUndoRedoActionName").
    bool isLanguageEnabled() const override;
    void setLanguageEnabled(bool enabled) override;
    QString languageCode() const override;
    void setLanguageCode(const QString &languageCode) override;
    bool isVoiceEnabled() const override;
    void setVoiceEnabled(bool enabled) override;
    OVVoiceIdentifierPtr voiceIdentifier() const override;
    void setVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier) override;
    bool isTextModeEnabled() const override;
    void setTextModeEnabled(bool enabled) override;
    bool isCharacterByCharacterMode() const override;
    void setCharacterByCharacterMode(bool on) override;
    bool isRateEnabled() const override;
    void setRateEnabled(bool enabled) override;
    double rate() const override;
    void setRate(double rate) override;
    bool isVolumeEnabled() const override;
    void setVolumeEnabled(bool enabled) override;
    double volume() const override;
    void setVolume(double volume) override;
    bool isSilenceEnabled() const override;
    void setSilenceEnabled(bool enabled) override;
    uint64_t silence() const override;
    void setSilence(uint64_t milliseconds) override;

    /// Makes a customized tag follow its template again (undoable,
    /// "CustomTagRevertToMasterUndoRedoActionName"); the copies stay. A tag that is
    /// not customized is left alone (logged). Undo restores the values the tag had
    /// when it was returned, whatever was changed on it since.
    void revertToTemplate();
    /// Not customized: customizes the tag with copies of the template's values.
    /// Customized and `revert`: follows the template again. Otherwise nothing.
    void changeCustomizedState(bool revert);
    /// Writes the template's twelve current values into the dictionary; a tag
    /// without a template keeps its own values.
    void copyTemplateValues();
    /// Stores a value under a key of the dictionary; a null value removes the key.
    void setTagPropertyValue(const TagValue &value, const QString &key);

    // Hooks of the tag classes.
    /// "CustomTagAXDescription", "OpeningCustomTagAXDescription" or "ClosingCustomTagAXDescription".
    QString axDescription() const override;
    TagEditingViewController *editingViewController() const override;
    /// Null, or a dictionary whose known keys hold values of their kind (the
    /// template a CustomTagTemplate, the language code a string, the voice an
    /// OVVoiceIdentifier, the rest numbers).
    bool canUseTagValue(const TagValue &value) const override;
    /// Same scope, equal templates (both present), the same customized state, and
    /// when customized equal effective settings.
    bool isEqualToControlTag(const ControlTag &other) const override;
    /// "IsTagCustomized" NO in the dictionary; a new empty dictionary when the
    /// value is none or not a dictionary.
    void setupDefaultValue() override;
    QString description() const override;

    /// A copied or dragged tag (plain archiver) whose value the class cannot use
    /// is refused: no object. In the document text (TextUnarchiver) such a tag
    /// gets the class default, an empty dictionary, so the text stays readable.
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

private:
    platform::ArchiveValue::Dictionary dictionary() const;
    /// The stored copy of a setting (not the effective value).
    TagValue storedValue(Property property) const;
    /// The value to store for a setting (null removes the key).
    static TagValue valueOf(Property property, const CustomTagProperties &source);
    /// The undoable change of one setting; `reverting` returns the tag to its
    /// template before storing (the undo of a first customization).
    void setPropertyValue(Property property, const TagValue &value, bool reverting);
    /// Sets the customized flag; when customizing, restores the twelve copies from `restore`.
    void setCustomized(bool customized, const std::optional<platform::ArchiveValue::Dictionary> &restore);
    void updateDictionary(const std::function<void(platform::ArchiveValue::Dictionary &)> &change);
};

} // namespace orvane
