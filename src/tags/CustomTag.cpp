/*
 * Implements a control tag whose value is a dictionary holding a template reference, a customized
 * flag and a stored copy of each speech property. Getters go through `effective`: a customized tag
 * answers from its own copies, and any other tag answers from its template. Each setter compares
 * against that effective value. A real change then goes through setPropertyValue, which records an
 * undo step, customizes the tag (copying every template value on the first change), stores the new
 * copy and announces the change. revertToTemplate and setCustomized switch the flag back and
 * forth, and the undo step keeps a snapshot of the copies. The private CustomTagClass draws badges
 * through the shared TagImagesProvider and caches them under a key built from the template's
 * colour and symbol.
 */
#include "tags/CustomTag.h"

#include "platform/foundation/CodingRegistry.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Log.h"
#include "tags/CustomTagTemplate.h"
#include "tags/TagImageStorages.h"
#include "tags/TagImagesProvider.h"
#include "tags/TextUnarchiver.h"

#include <array>
#include <mutex>

namespace orvane {

using platform::ArchiveValue;
using Dictionary = platform::ArchiveValue::Dictionary;

namespace {

// The speech properties a tag copies from its template, restores from an undo snapshot and checks
// when validating a decoded value.
constexpr std::array AllProperties = {
    CustomTag::Property::LanguageEnabled, CustomTag::Property::LanguageCode,
    CustomTag::Property::VoiceEnabled,    CustomTag::Property::VoiceIdentifier,
    CustomTag::Property::TextModeEnabled, CustomTag::Property::CharacterByCharacterMode,
    CustomTag::Property::RateEnabled,     CustomTag::Property::Rate,
    CustomTag::Property::VolumeEnabled,   CustomTag::Property::Volume,
    CustomTag::Property::SilenceEnabled,  CustomTag::Property::Silence,
};

enum class Kind { Flag, Real, Unsigned, String, Voice };

// Says how a property is stored. The default branch covers the six Enabled and Mode switches, so
// LanguageEnabled, for example, is a Flag.
Kind kindOf(CustomTag::Property property)
{
    using P = CustomTag::Property;
    switch (property) {
    case P::LanguageCode: return Kind::String;
    case P::VoiceIdentifier: return Kind::Voice;
    case P::Rate:
    case P::Volume: return Kind::Real;
    case P::Silence: return Kind::Unsigned;
    default: return Kind::Flag;
    }
}

/// What a missing copy of a number setting reads as and is stored as.
TagValue zeroOf(Kind kind)
{
    switch (kind) {
    case Kind::Flag: return TagValue::fromBool(false);
    case Kind::Real: return TagValue::fromReal(0);
    case Kind::Unsigned: return TagValue::fromInteger(0);
    // String and voice have no zero: the result stays null, and put then removes the key instead
    // of storing an empty entry.
    default: return {};
    }
}

TagValue voiceValue(const OVVoiceIdentifierPtr &voice) { return OVVoiceIdentifier::toArchiveValue(voice); }

// canUseTagValue takes a null result to mean the stored value is not a usable voice.
OVVoiceIdentifierPtr voiceOf(const TagValue &value) { return value.objectAs<OVVoiceIdentifier>(); }

std::shared_ptr<CustomTagTemplate> templateOf(const TagValue &value)
{
    // A value without a template object under TagTemplateKey gives a null pointer, and every
    // caller checks for it.
    return value.toDictionary().value(CustomTag::TagTemplateKey).objectAs<CustomTagTemplate>();
}

/// Stores a value under a key; a null value removes the key.
void put(Dictionary &dictionary, const QString &key, const TagValue &value)
{
    if (value.isNull())
        dictionary.remove(key);
    else
        dictionary.insert(key, value);
}

// Logs a failed precondition; the callers then return without changing the tag.
void logPrecondition(const char *condition)
{
    OV_LOG(QStringLiteral("Invalid parameter not satisfying: %1").arg(QLatin1String(condition)));
}

/// The class side: custom tags draw their template's badge and cache it by the
/// template's colour and symbol, so templates with the same badge share images.
class CustomTagClass final : public ControlTagClass {
public:
    CustomTagClass() : ControlTagClass(CustomTag::ClassName) {}

    std::shared_ptr<ControlTag> create() const override { return std::make_shared<CustomTag>(); }

    TagImageStorages *imageStorages() const override
    {
        // A function-local static, so it is built on first use and every custom tag shares it.
        static TagImageStorages storages(6);
        return &storages;
    }

    QString stringKeyOfImageForScaleFactor(uint64_t scale, uint64_t scope, const TagValue &value,
                                           bool needScaleSizeOfImage, bool isTagEnabled) const override
    {
        const auto tagTemplate = templateOf(value);
        const QString colour = tagTemplate ? tagTemplate->backgroundColorIdentifier() : QString();
        const QString symbol = tagTemplate ? tagTemplate->imageSymbolIdentifier() : QString();
        // The base key with the colour and symbol appended. Two templates with the same colour and
        // symbol therefore give the same key and share one cached image, and a tag without a
        // template appends two empty identifiers.
        return ControlTagClass::stringKeyOfImageForScaleFactor(scale, scope, value, needScaleSizeOfImage,
                                                               isTagEnabled)
            + platform::formatString(QStringLiteral("_backgroundColorIdent=%@_imageSymbolIdent=%@"),
                                     {colour, symbol});
    }

    QImage controlTagImageForScaleFactor(uint64_t scale, uint64_t scope, const TagValue &value,
                                         bool needScaleSizeOfImage, bool isTagEnabled) const override
    {
        QImage image =
            ControlTagClass::controlTagImageForScaleFactor(scale, scope, value, needScaleSizeOfImage, isTagEnabled);
        // A non-null base result is returned as is. A disabled tag never gets a badge drawn here;
        // it keeps whatever the base gave, which may be null.
        if (!image.isNull() || !isTagEnabled)
            return image;
        const auto tagTemplate = templateOf(value);
        const TagImagesProvider *provider = TagImagesProvider::shared();
        // Without a template, or before the manager is installed as provider, there is no image.
        if (!tagTemplate || !provider)
            return {};
        image = provider->customTagImage(tagTemplate->backgroundColorIdentifier(),
                                         tagTemplate->imageSymbolIdentifier(), scale, scope, needScaleSizeOfImage,
                                         false);
        // Only reached for an enabled tag, so the cache key below is built with isTagEnabled true;
        // a negative index means the scope has no storage, and the image is returned uncached.
        const int storage = TagImageStorages::storageIndex(scope, true);
        if (!image.isNull() && storage >= 0)
            imageStorages()->store(storage,
                                   stringKeyOfImageForScaleFactor(scale, scope, value, needScaleSizeOfImage, true),
                                   image);
        return image;
    }
};

} // namespace

const QString &CustomTag::keyOf(Property property)
{
    static const std::array<QString, 12> keys = {
        LanguageEnabledKey, LanguageCodeKey, VoiceEnabledKey, VoiceIdentifierKey,
        TextModeEnabledKey, CharacterByCharacterModeKey, RateEnabledKey, RateKey,
        VolumeEnabledKey, VolumeKey, SilenceEnabledKey, SilenceKey,
    };
    // Indexed by the property's enum value, so this array's order must follow the enum's order; a
    // new property needs a key here and an entry in AllProperties.
    return keys[size_t(property)];
}

// A tag without a template, in global scope.
CustomTag::CustomTag() : CustomTag(nullptr, ControlTagScopeGlobal) {}

CustomTag::CustomTag(const std::shared_ptr<CustomTagTemplate> &tagTemplate, ControlTagScope scope)
{
    setScopeType(scope);
    Dictionary value;
    // With no template the dictionary stays empty, which templateOf reads as no template.
    if (tagTemplate)
        value.insert(TagTemplateKey, ArchiveValue::fromObject(tagTemplate));
    setControlTagValue(ArchiveValue::fromDictionary(value, QStringLiteral("NSMutableDictionary")));
}

const ControlTagClass &CustomTag::staticTagClass()
{
    // The one class object, shared by every custom tag through tagClass().
    static const CustomTagClass instance;
    return instance;
}

const ControlTagClass &CustomTag::tagClass() const { return staticTagClass(); }

void CustomTag::registerCodingClass()
{
    // Called by ControlTagClass::registerBuiltInClasses, so it must not call it (nor
    // TagEntity::registerCodingClass, which does).
    static std::once_flag once;
    // call_once makes repeated calls register only once. The box class is registered before the
    // tag class, and the template class is registered under its class name with TagEntity and
    // NSObject as its class names.
    std::call_once(once, [] {
        TagValueContainer::registerCodingClass();
        ControlTagClass::registerClass(staticTagClass());
        platform::CodingRegistry::registerClass<CustomTagTemplate>(
            {CustomTagTemplate::ClassName, TagEntity::ClassName, QStringLiteral("NSObject")});
    });
}

// ---- Value dictionary ------------------------------------------------------------

Dictionary CustomTag::dictionary() const { return controlTagValue().toDictionary(); }

void CustomTag::updateDictionary(const std::function<void(Dictionary &)> &change)
{
    // A tag whose box held no dictionary (a damaged file) gets one here, so that a
    // change made on it is kept rather than lost.
    Dictionary value = dictionary();
    // The change runs on a copy, and the whole value is then replaced, so every edit of the
    // dictionary goes through setControlTagValue.
    change(value);
    setControlTagValue(ArchiveValue::fromDictionary(value, QStringLiteral("NSMutableDictionary")));
}

std::shared_ptr<CustomTagTemplate> CustomTag::tagTemplate() const { return templateOf(controlTagValue()); }

void CustomTag::setTagTemplate(const std::shared_ptr<CustomTagTemplate> &tagTemplate)
{
    // A null template is refused with a log and the tag keeps its current one; a non-null one
    // replaces whatever template was stored.
    if (!tagTemplate) {
        logPrecondition("tagTemplate");
        return;
    }
    updateDictionary([&](Dictionary &value) { value.insert(TagTemplateKey, ArchiveValue::fromObject(tagTemplate)); });
}

bool CustomTag::isCustomized() const { return dictionary().value(IsTagCustomizedKey).toBool(); }

void CustomTag::setTagPropertyValue(const TagValue &value, const QString &key)
{
    // put stores the value, or removes the key when the value is null.
    updateDictionary([&](Dictionary &dictionary) { put(dictionary, key, value); });
}

TagValue CustomTag::storedValue(Property property) const
{
    const TagValue value = dictionary().value(keyOf(property));
    // The raw copy, used for undo. A missing number reads as its zero (a missing Rate gives a real
    // 0), while a missing language code or voice stays null.
    return value.isNull() ? zeroOf(kindOf(property)) : value;
}

TagValue CustomTag::valueOf(Property property, const CustomTagProperties &source)
{
    using P = Property;
    // Converts the template's current value into the stored form; silence is cast to qint64 to fit
    // an integer value.
    switch (property) {
    case P::LanguageEnabled: return TagValue::fromBool(source.isLanguageEnabled());
    case P::LanguageCode: return TagValue::fromString(source.languageCode());
    case P::VoiceEnabled: return TagValue::fromBool(source.isVoiceEnabled());
    case P::VoiceIdentifier: return voiceValue(source.voiceIdentifier());
    case P::TextModeEnabled: return TagValue::fromBool(source.isTextModeEnabled());
    case P::CharacterByCharacterMode: return TagValue::fromBool(source.isCharacterByCharacterMode());
    case P::RateEnabled: return TagValue::fromBool(source.isRateEnabled());
    case P::Rate: return TagValue::fromReal(source.rate());
    case P::VolumeEnabled: return TagValue::fromBool(source.isVolumeEnabled());
    case P::Volume: return TagValue::fromReal(source.volume());
    case P::SilenceEnabled: return TagValue::fromBool(source.isSilenceEnabled());
    case P::Silence: return TagValue::fromInteger(qint64(source.silence()));
    }
    // Only reached for a value outside the listed properties; the null result makes put remove the
    // key.
    return {};
}

// ---- Effective settings ------------------------------------------------------------

namespace {

/// The tag's own copy while it is customized, else the template's value.
template <class T, class Convert>
T effective(const CustomTag &tag, CustomTag::Property property, Convert convert,
            T (CustomTagTemplate::*getter)() const, T none)
{
    // A customized tag reads its own copy, converted by `convert`, and never looks at the
    // template. An uncustomized tag calls the template's getter, or returns `none` when it has no
    // template.
    if (tag.isCustomized())
        return convert(tag.controlTagValue().toDictionary().value(CustomTag::keyOf(property)));
    const auto tagTemplate = tag.tagTemplate();
    return tagTemplate ? (tagTemplate.get()->*getter)() : none;
}

bool asBool(const TagValue &v) { return v.toBool(); }
double asReal(const TagValue &v) { return v.toReal(); }
/// A stored number as unsigned: a negative one (from a file) reads 0, never wraps around.
uint64_t asUnsigned(const TagValue &v)
{
    const qint64 value = v.toInteger();
    // For example, a stored -5 reads as 0.
    return value > 0 ? uint64_t(value) : 0;
}
QString asString(const TagValue &v) { return v.toString(); }

} // namespace

using P = CustomTag::Property;

bool CustomTag::isLanguageEnabled() const
{
    return effective(*this, P::LanguageEnabled, asBool, &CustomTagTemplate::isLanguageEnabled, false);
}
QString CustomTag::languageCode() const
{
    return effective(*this, P::LanguageCode, asString, &CustomTagTemplate::languageCode, QString());
}
bool CustomTag::isVoiceEnabled() const
{
    return effective(*this, P::VoiceEnabled, asBool, &CustomTagTemplate::isVoiceEnabled, false);
}
OVVoiceIdentifierPtr CustomTag::voiceIdentifier() const
{
    return effective(*this, P::VoiceIdentifier, voiceOf, &CustomTagTemplate::voiceIdentifier, OVVoiceIdentifierPtr());
}
bool CustomTag::isTextModeEnabled() const
{
    return effective(*this, P::TextModeEnabled, asBool, &CustomTagTemplate::isTextModeEnabled, false);
}
bool CustomTag::isCharacterByCharacterMode() const
{
    return effective(*this, P::CharacterByCharacterMode, asBool, &CustomTagTemplate::isCharacterByCharacterMode,
                     false);
}
bool CustomTag::isRateEnabled() const
{
    return effective(*this, P::RateEnabled, asBool, &CustomTagTemplate::isRateEnabled, false);
}
double CustomTag::rate() const { return effective(*this, P::Rate, asReal, &CustomTagTemplate::rate, 0.0); }
bool CustomTag::isVolumeEnabled() const
{
    return effective(*this, P::VolumeEnabled, asBool, &CustomTagTemplate::isVolumeEnabled, false);
}
double CustomTag::volume() const { return effective(*this, P::Volume, asReal, &CustomTagTemplate::volume, 0.0); }
bool CustomTag::isSilenceEnabled() const
{
    return effective(*this, P::SilenceEnabled, asBool, &CustomTagTemplate::isSilenceEnabled, false);
}
uint64_t CustomTag::silence() const
{
    return effective(*this, P::Silence, asUnsigned, &CustomTagTemplate::silence, uint64_t(0));
}

// ---- Setters -------------------------------------------------------------------------

void CustomTag::setLanguageEnabled(bool enabled)
{
    // Every setter compares with the effective value, so setting what the tag already shows
    // records no undo step and does not customize the tag.
    if (enabled != isLanguageEnabled())
        setPropertyValue(Property::LanguageEnabled, TagValue::fromBool(enabled), false);
}

void CustomTag::setLanguageCode(const QString &languageCode)
{
    const QString current = this->languageCode();
    // A null and an empty code count as different. Setting "" while the effective code is null
    // still stores it and customizes the tag.
    if (current.isNull() == languageCode.isNull() && current == languageCode)
        return;
    setPropertyValue(Property::LanguageCode, TagValue::fromString(languageCode), false);
}

void CustomTag::setVoiceEnabled(bool enabled)
{
    if (enabled != isVoiceEnabled())
        setPropertyValue(Property::VoiceEnabled, TagValue::fromBool(enabled), false);
}

void CustomTag::setVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier)
{
    // Compared with OVVoiceIdentifier::equal instead of by pointer, so an equal voice held in a
    // different object is no change.
    if (!OVVoiceIdentifier::equal(voiceIdentifier, this->voiceIdentifier()))
        setPropertyValue(Property::VoiceIdentifier, voiceValue(voiceIdentifier), false);
}

void CustomTag::setTextModeEnabled(bool enabled)
{
    if (enabled != isTextModeEnabled())
        setPropertyValue(Property::TextModeEnabled, TagValue::fromBool(enabled), false);
}

void CustomTag::setCharacterByCharacterMode(bool on)
{
    if (on != isCharacterByCharacterMode())
        setPropertyValue(Property::CharacterByCharacterMode, TagValue::fromBool(on), false);
}

void CustomTag::setRateEnabled(bool enabled)
{
    if (enabled != isRateEnabled())
        setPropertyValue(Property::RateEnabled, TagValue::fromBool(enabled), false);
}

void CustomTag::setRate(double rate)
{
    // Exact double comparison: any difference in the value, however small, counts as a change.
    if (rate != this->rate())
        setPropertyValue(Property::Rate, TagValue::fromReal(rate), false);
}

void CustomTag::setVolumeEnabled(bool enabled)
{
    if (enabled != isVolumeEnabled())
        setPropertyValue(Property::VolumeEnabled, TagValue::fromBool(enabled), false);
}

void CustomTag::setVolume(double volume)
{
    if (volume != this->volume())
        setPropertyValue(Property::Volume, TagValue::fromReal(volume), false);
}

void CustomTag::setSilenceEnabled(bool enabled)
{
    if (enabled != isSilenceEnabled())
        setPropertyValue(Property::SilenceEnabled, TagValue::fromBool(enabled), false);
}

void CustomTag::setSilence(uint64_t milliseconds)
{
    // Stored as a signed integer; asUnsigned reads a negative value back as 0.
    if (milliseconds != silence())
        setPropertyValue(Property::Silence, TagValue::fromInteger(qint64(milliseconds)), false);
}

void CustomTag::setPropertyValue(Property property, const TagValue &value, bool reverting)
{
    // The undo step gets the stored copy (not the effective value) and returns the
    // tag to its template exactly when this change is the one that customizes it.
    const TagValue old = storedValue(property);
    const bool followsTemplate = !isCustomized();
    // Worked case: on an uncustomized tag, setRate(1.5) records old = the stored rate (0 when
    // absent) with followsTemplate true. Undo then calls setPropertyValue(Rate, old, true), which
    // records a redo step, clears the flag, because the tag is customized and reverting is true,
    // and restores old. Redo passes reverting false, so the tag is customized again, with fresh
    // copies from the template and then 1.5.
    registerUndo(PropertyUndoActionNameKey, [property, old, followsTemplate](ControlTag &tag) {
        static_cast<CustomTag &>(tag).setPropertyValue(property, old, followsTemplate);
    });
    // Must come before the store: on the first change copyTemplateValues rewrites every property
    // key, and storing first would lose the new value.
    changeCustomizedState(reverting);
    const Kind kind = kindOf(property);
    const bool keyed = kind == Kind::String || kind == Kind::Voice;
    // A null number is stored as its zero, while a null language code or voice removes its key.
    // For example, a null Silence is stored as integer 0.
    setTagPropertyValue(value.isNull() && !keyed ? zeroOf(kind) : value, keyOf(property));
    announceValueChange(true, false);
}

// ---- Customization ----------------------------------------------------------------

void CustomTag::changeCustomizedState(bool revert)
{
    // First customization sets the flag and then copies the template. On a customized tag, revert
    // clears the flag but keeps the copies; without revert nothing changes.
    if (!isCustomized()) {
        setTagPropertyValue(TagValue::fromBool(true), IsTagCustomizedKey);
        copyTemplateValues();
    } else if (revert) {
        setTagPropertyValue(TagValue::fromBool(false), IsTagCustomizedKey);
    }
}

void CustomTag::copyTemplateValues()
{
    const auto tagTemplate = this->tagTemplate();
    if (!tagTemplate) {
        // A tag whose template was lost (a damaged file, a failed merge) is
        // customized from the copies it already holds.
        OV_LOG(QStringLiteral("Custom tag '%1' has no template; it keeps its own values.").arg(tagId()));
        return;
    }
    updateDictionary([&](Dictionary &dictionary) {
        // Overwrites every property with the template's value, replacing edits made earlier; a
        // null code or voice from the template removes its key.
        for (Property property : AllProperties)
            put(dictionary, keyOf(property), valueOf(property, *tagTemplate));
    });
}

void CustomTag::revertToTemplate()
{
    // Only a customized tag can revert; on any other tag this is a logged no-op.
    if (!isCustomized()) {
        logPrecondition("self.isCustomized");
        return;
    }
    setCustomized(false, std::nullopt);
}

void CustomTag::setCustomized(bool customized, const std::optional<Dictionary> &restore)
{
    // Customizing needs a dictionary of copies to restore, and uncustomizing needs none.
    // revertToTemplate passes (false, none), and its undo passes (true, snapshot), so both calls
    // meet this rule.
    if (customized != restore.has_value()) {
        logPrecondition("isCustomized == (tagPropertiesDict != nil)");
        return;
    }
    // The undo step keeps a snapshot of the copies: changes made on the tag after
    // it returned to its template overwrite the dictionary's copies.
    const bool wasCustomized = isCustomized();
    // A snapshot is taken only when customization is switched off, which is the case whose undo
    // has to bring the copies back.
    const std::optional<Dictionary> snapshot = customized ? std::nullopt : std::optional(dictionary());
    registerUndo(RevertToTemplateUndoActionNameKey, [wasCustomized, snapshot](ControlTag &tag) {
        static_cast<CustomTag &>(tag).setCustomized(wasCustomized, snapshot);
    });
    updateDictionary([&](Dictionary &dictionary) {
        dictionary.insert(IsTagCustomizedKey, TagValue::fromBool(customized));
        if (!restore)
            return;
        // Each property is rewritten from the snapshot, and a key missing from the snapshot is
        // removed, so the copies match the snapshot exactly.
        for (Property property : AllProperties)
            put(dictionary, keyOf(property), restore->value(keyOf(property)));
    });
    announceValueChange(true, false);
}

// ---- Hooks -------------------------------------------------------------------------

QString CustomTag::axDescription() const
{
    return axText(QStringLiteral("CustomTagAXDescription"), QStringLiteral("OpeningCustomTagAXDescription"),
                  QStringLiteral("ClosingCustomTagAXDescription"), platform::FormatArg());
}

TagEditingViewController *CustomTag::editingViewController() const
{
    return sharedEditor(QStringLiteral("CustomTagEditingViewController"));
}

bool CustomTag::canUseTagValue(const TagValue &value) const
{
    // A null value is accepted. Any other value must be a dictionary, with a CustomTagTemplate
    // under the template key, a number for the flag, and each present property of its kind.
    // Missing keys and unknown keys pass; for example, a Rate stored as the string "1.0" rejects
    // the value.
    if (value.isNull())
        return true;
    if (!value.isDictionary())
        return false;
    const Dictionary dictionary = value.toDictionary();
    const TagValue tagTemplate = dictionary.value(TagTemplateKey);
    if (!tagTemplate.isNull() && !tagTemplate.objectAs<CustomTagTemplate>())
        return false;
    const TagValue customized = dictionary.value(IsTagCustomizedKey);
    if (!customized.isNull() && !customized.isNumber())
        return false;
    for (Property property : AllProperties) {
        const TagValue stored = dictionary.value(keyOf(property));
        if (stored.isNull())
            continue;
        switch (kindOf(property)) {
        case Kind::String:
            if (!stored.isString())
                return false;
            break;
        case Kind::Voice:
            if (!voiceOf(stored))
                return false;
            break;
        default:
            if (!stored.isNumber())
                return false;
        }
    }
    return true;
}

bool CustomTag::isEqualToControlTag(const ControlTag &other) const
{
    const auto *tag = dynamic_cast<const CustomTag *>(&other);
    // Both tags must be custom tags, and the base comparison must hold first.
    if (!ControlTag::isEqualToControlTag(other) || !tag)
        return false;
    const auto mine = tagTemplate();
    const auto theirs = tag->tagTemplate();
    // Both tags need a template, and the templates must compare equal, so two tags without a
    // template are never equal.
    if (!mine || !theirs || !theirs->isEqualToTemplate(mine.get()))
        return false;
    if (isCustomized() != tag->isCustomized())
        return false;
    // Uncustomized tags with equal templates are equal without looking at their copies; customized
    // tags also need equal speech properties.
    return !isCustomized() || speechPropertiesEqual(*this, *tag);
}

void CustomTag::setupDefaultValue()
{
    // An existing dictionary keeps its template and copies, and only the flag is reset, so the tag
    // follows its template.
    if (controlTagValue().isDictionary()) {
        setTagPropertyValue(TagValue::fromBool(false), IsTagCustomizedKey);
        return;
    }
    // No usable dictionary (a damaged document): an empty one, so the tag reads
    // as a custom tag without a template and both tags of a pair share it.
    OV_LOG(QStringLiteral("Custom tag '%1' had no usable value; it has no template now.").arg(tagId()));
    setControlTagValue(ArchiveValue::fromDictionary({}, QStringLiteral("NSMutableDictionary")));
}

QString CustomTag::description() const
{
    QString detail;
    // Values are listed only for a customized tag, and each value only when its switch is on.
    if (!isCustomized()) {
        detail = QStringLiteral("Not customized");
    } else {
        using platform::formatString;
        detail = QStringLiteral("Customized properties: ");
        detail += formatString(QStringLiteral("languageEnabled = %d"), {isLanguageEnabled()});
        if (isLanguageEnabled())
            detail += formatString(QStringLiteral(", language = %@"), {languageCode()});
        detail += formatString(QStringLiteral(", voiceEnabled = %d"), {isVoiceEnabled()});
        if (isVoiceEnabled()) {
            const auto voice = voiceIdentifier();
            detail += formatString(QStringLiteral(", voiceIdentifier = %@"),
                                   {voice ? voice->description() : QString()});
        }
        detail += formatString(QStringLiteral(", textModeEnabled = %d"), {isTextModeEnabled()});
        if (isTextModeEnabled())
            detail += formatString(QStringLiteral(", charByCharMode = %d"), {isCharacterByCharacterMode()});
        detail += formatString(QStringLiteral(", rateEnabled = %d"), {isRateEnabled()});
        if (isRateEnabled())
            detail += formatString(QStringLiteral(", rate = %f"), {rate()});
        detail += formatString(QStringLiteral(", volumeEnabled = %d"), {isVolumeEnabled()});
        if (isVolumeEnabled())
            detail += formatString(QStringLiteral(", volume = %f"), {volume()});
        detail += formatString(QStringLiteral(", silenceEnabled = %d"), {isSilenceEnabled()});
        if (isSilenceEnabled())
            detail += formatString(QStringLiteral(", silence = %lu"), {silence()});
    }
    // The template is printed as a pointer, which is null when the tag has no template.
    return platform::formatString(QStringLiteral("%@. template = %p. %@"),
                                  {ControlTag::description(), static_cast<const void *>(tagTemplate().get()), detail});
}

bool CustomTag::initWithCoder(platform::KeyedUnarchiver &coder)
{
    // Copied or dragged tags carry their own box: a value the class cannot use
    // rejects the tag. In the document text the base gives such a tag the class
    // default instead (an empty dictionary), so one damaged value does not make
    // the whole text unreadable.
    if (!dynamic_cast<TextUnarchiver *>(&coder)) {
        // The box class is registered before decoding, so the box can be read whatever was
        // registered before.
        TagValueContainer::registerCodingClass();
        const auto box = coder.decodeObjectOfClass<TagValueContainer>(ValueContainerKey, TagValueContainer::ClassName);
        // A missing box is not rejected here; it is left to the base initializer. Only a box whose
        // value fails canUseTagValue drops the tag.
        if (box && !canUseTagValue(box->tagValue())) {
            OV_LOG(QStringLiteral("Dropped custom tag '%1': its value is not a custom tag value.")
                       .arg(coder.decodeString(TagUUIDStringKey)));
            return false;
        }
    }
    return ControlTag::initWithCoder(coder);
}

} // namespace orvane
