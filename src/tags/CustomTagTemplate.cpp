/*
 * Makes a user-defined tag template whose label, badge and speech settings can be changed with
 * undo, copied, archived and dragged. Each setter follows the same path: compare with the stored
 * value, register a revert through registerUndo, store the value, then announce. Both registerUndo
 * and announce do nothing unless the template is bound to a director that has an undo manager. For
 * drags, a file-local registry of weak pointers maps salted serial numbers to live templates. A
 * reader in the same process can use that number to find the template itself instead of decoding a
 * copy.
 */
#include "tags/CustomTagTemplate.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "tags/CustomTag.h"
#include "tags/TagImagesProvider.h"
#include "tags/TagsStateDirector.h"
#include "tags/TagsStateDirectorDelegate.h"

#include <QHash>
#include <QRandomGenerator>

#include <mutex>

namespace orvane {

using platform::ArchiveValue;

namespace {

/// The templates of this process that have handed out a drag reference. A
/// reference is a salted, scrambled serial: it never names an address, it means
/// nothing in another process, and it resolves only while its template lives.
class LiveTemplates {
public:
    // The function-local static is built once, on first use; C++ makes that initialization
    // thread-safe, and the mutex guards every call after it.
    static LiveTemplates &instance()
    {
        static LiveTemplates registry;
        return registry;
    }

    // Returns a positive, non-zero reference not held by any live entry. The same template must
    // not be added twice: templateReference stores the result in m_reference, so it calls add only
    // once per template.
    qint64 add(const std::shared_ptr<CustomTagTemplate> &tagTemplate)
    {
        std::lock_guard lock(m_mutex);
        qint64 reference = 0;
        do {
            // Multiplying by an odd constant is a bijection on 64 bits, so serials
            // do not collide before the top bit is masked; the loop covers the rest.
            const quint64 mixed = m_salt + (++m_serial) * 0x9E3779B97F4A7C15ull;
            // Clearing the top bit keeps every reference positive, which liveTemplateForReference
            // requires: a mixed value of 0x8000000000000005 becomes 5.
            reference = qint64(mixed & 0x7FFFFFFFFFFFFFFFull);
        } while (reference == 0 || m_templates.contains(reference));
        m_templates.insert(reference, tagTemplate);
        return reference;
    }

    // Called from the destructor, so a freed reference no longer resolves.
    void remove(qint64 reference)
    {
        std::lock_guard lock(m_mutex);
        m_templates.remove(reference);
    }

    // An unknown reference yields an empty weak pointer, and an expired one locks to null, so both
    // cases return null.
    std::shared_ptr<CustomTagTemplate> find(qint64 reference)
    {
        std::lock_guard lock(m_mutex);
        return m_templates.value(reference).lock();
    }

private:
    // A fresh random salt for each process means a reference from an earlier run or another
    // process is very unlikely to match a live entry.
    LiveTemplates() : m_salt(QRandomGenerator::system()->generate64()) {}

    std::mutex m_mutex;
    const quint64 m_salt;
    quint64 m_serial = 0;
    // Weak pointers, so the registry never keeps a template alive; entries are removed by the
    // template's destructor.
    QHash<qint64, std::weak_ptr<CustomTagTemplate>> m_templates;
};

/// Strings compare by value, and none differs from an empty text.
bool sameText(const QString &a, const QString &b) { return a.isNull() == b.isNull() && a == b; }

// Unlike sameText, two null strings count as different here, so two templates without a label are
// never equal under isEqualToTemplate.
bool presentAndEqual(const QString &a, const QString &b) { return !a.isNull() && !b.isNull() && a == b; }

} // namespace

// Setting the control tag class here is what initWithCoder checks later; a decoded entry of any
// other class is refused.
CustomTagTemplate::CustomTagTemplate()
{
    CustomTag::registerCodingClass();
    setControlTagClass(&CustomTag::staticTagClass());
}

CustomTagTemplate::~CustomTagTemplate()
{
    // A zero reference was never handed out, so there is nothing to remove.
    if (m_reference != 0)
        LiveTemplates::instance().remove(m_reference);
    // Undo steps of a template that no longer exists can never run.
    if (const auto director = m_director.lock()) {
        if (platform::UndoManager *manager = director->undoManager())
            manager->removeAllActionsWithTarget(this);
    }
}

void CustomTagTemplate::registerCodingClass()
{
    // Registers the entry class and every tag class, this one and CustomTag included.
    TagEntity::registerCodingClass();
}

std::shared_ptr<TagEntity> CustomTagTemplate::makeEmpty() const { return std::make_shared<CustomTagTemplate>(); }

// ---- Undoable changes ----------------------------------------------------------------

void CustomTagTemplate::registerUndo(Change change, std::function<void(CustomTagTemplate &)> revert)
{
    // Without a director or an undo manager the change is still made by the caller, but nothing
    // can undo it.
    const auto director = tagsStateDirector();
    platform::UndoManager *manager = director ? director->undoManager() : nullptr;
    if (!manager)
        return;
    std::weak_ptr<TagEntity> weak = weak_from_this();
    // The revert captures a weak pointer, so a pending undo step does not keep the template alive;
    // once it is gone, the step does nothing. The target `this` matches the
    // removeAllActionsWithTarget call in the destructor.
    manager->registerUndo(this, [weak, revert = std::move(revert)] {
        if (auto entry = weak.lock())
            revert(static_cast<CustomTagTemplate &>(*entry));
    });
    // Label and speech changes share the generic property action name; only colour and symbol have
    // names of their own.
    switch (change) {
    case Change::BackgroundColor: manager->setActionName(platform::localized(BackgroundColorUndoActionNameKey)); break;
    case Change::ImageSymbol: manager->setActionName(platform::localized(ImageSymbolUndoActionNameKey)); break;
    default: manager->setActionName(platform::localized(PropertyUndoActionNameKey)); break;
    }
}

void CustomTagTemplate::announce(Change change)
{
    const auto director = tagsStateDirector();
    // Gated on the undo manager, like registerUndo, so a detached copy or a template with no owner
    // changes without telling anyone.
    if (!director || !director->undoManager())
        return;
    TagsStateDirectorDelegate *delegate = director->delegate();
    QString name;
    switch (change) {
    case Change::Label:
        name = DidChangeLabelNotification;
        break;
    case Change::Speech:
        if (delegate)
            delegate->tagsStateDirectorValueDidChangeForCustomTagTemplate(*director, this);
        name = DidChangePropertiesNotification;
        break;
    case Change::BackgroundColor:
    case Change::ImageSymbol:
        if (delegate)
            delegate->tagsStateDirectorVisualPropertyDidChangeForCustomTagTemplate(*director, this);
        name = DidChangeVisualPropertiesNotification;
        break;
    }
    // The object is cast to a const CustomTagTemplate pointer so that observers can match it
    // against the template they hold.
    platform::NotificationCenter::defaultCenter().post(name, static_cast<const CustomTagTemplate *>(this));
}

void CustomTagTemplate::dropBadgeImages()
{
    // Clearing the cache makes panelImage draw the image again from the new colour and symbol on
    // its next call.
    m_panelImage = QImage();
    dropDragImage();
}

void CustomTagTemplate::setLabel(const QString &label)
{
    // Reverting goes through this same setter, so it takes the same comparison, undo registration
    // and announcement path.
    const QString old = this->label();
    if (sameText(old, label))
        return;
    registerUndo(Change::Label, [old](CustomTagTemplate &t) { t.setLabel(old); });
    TagEntity::setLabel(label);
    announce(Change::Label);
}

void CustomTagTemplate::setBackgroundColorIdentifier(const QString &identifier)
{
    if (sameText(m_backgroundColorIdentifier, identifier))
        return;
    // The drag image is dropped both before and after the value changes; the panel image is
    // dropped after.
    dropDragImage();
    const QString old = m_backgroundColorIdentifier;
    registerUndo(Change::BackgroundColor, [old](CustomTagTemplate &t) { t.setBackgroundColorIdentifier(old); });
    m_backgroundColorIdentifier = identifier;
    dropBadgeImages();
    announce(Change::BackgroundColor);
}

void CustomTagTemplate::setImageSymbolIdentifier(const QString &identifier)
{
    if (sameText(m_imageSymbolIdentifier, identifier))
        return;
    dropDragImage();
    const QString old = m_imageSymbolIdentifier;
    registerUndo(Change::ImageSymbol, [old](CustomTagTemplate &t) { t.setImageSymbolIdentifier(old); });
    m_imageSymbolIdentifier = identifier;
    dropBadgeImages();
    announce(Change::ImageSymbol);
}

namespace {
// QString settings use sameText, so a null code and an empty code count as a change; every other
// type compares with ==.
template <class T> bool sameSetting(const T &a, const T &b) { return a == b; }
bool sameSetting(const QString &a, const QString &b) { return sameText(a, b); }
} // namespace

template <class T>
void CustomTagTemplate::changeSpeechSetting(T CustomTagTemplate::*field, const T &value)
{
    if (sameSetting(this->*field, value))
        return;
    const T old = this->*field;
    // The revert stores the member pointer and the old value, so one lambda shape serves all
    // twelve settings.
    registerUndo(Change::Speech, [field, old](CustomTagTemplate &t) { t.changeSpeechSetting(field, old); });
    this->*field = value;
    announce(Change::Speech);
}

// Each setter passes the member to change; changeSpeechSetting deduces T from it, so the value
// type must match that member exactly.
void CustomTagTemplate::setLanguageEnabled(bool on) { changeSpeechSetting(&CustomTagTemplate::m_languageEnabled, on); }
void CustomTagTemplate::setLanguageCode(const QString &code) { changeSpeechSetting(&CustomTagTemplate::m_languageCode, code); }
void CustomTagTemplate::setVoiceEnabled(bool on) { changeSpeechSetting(&CustomTagTemplate::m_voiceEnabled, on); }
void CustomTagTemplate::setVoiceIdentifier(const OVVoiceIdentifierPtr &voice)
{
    changeSpeechSetting(&CustomTagTemplate::m_voiceIdentifier, voice);
}
void CustomTagTemplate::setTextModeEnabled(bool on) { changeSpeechSetting(&CustomTagTemplate::m_textModeEnabled, on); }
void CustomTagTemplate::setCharacterByCharacterMode(bool on)
{
    changeSpeechSetting(&CustomTagTemplate::m_characterByCharacterMode, on);
}
void CustomTagTemplate::setRateEnabled(bool on) { changeSpeechSetting(&CustomTagTemplate::m_rateEnabled, on); }
void CustomTagTemplate::setRate(double rate) { changeSpeechSetting(&CustomTagTemplate::m_rate, rate); }
void CustomTagTemplate::setVolumeEnabled(bool on) { changeSpeechSetting(&CustomTagTemplate::m_volumeEnabled, on); }
void CustomTagTemplate::setVolume(double volume) { changeSpeechSetting(&CustomTagTemplate::m_volume, volume); }
void CustomTagTemplate::setSilenceEnabled(bool on) { changeSpeechSetting(&CustomTagTemplate::m_silenceEnabled, on); }
void CustomTagTemplate::setSilence(uint64_t milliseconds)
{
    changeSpeechSetting(&CustomTagTemplate::m_silence, milliseconds);
}

// ---- Equality, value, images, copy ------------------------------------------------------

bool CustomTagTemplate::isEqualToTemplate(const TagEntity *other) const
{
    const auto *that = dynamic_cast<const CustomTagTemplate *>(other);
    if (!that)
        return false;
    // Class, label and badge are checked first; the speech settings are compared only once all
    // three are present and equal.
    if (!presentAndEqual(label(), that->label())
        || !presentAndEqual(m_backgroundColorIdentifier, that->m_backgroundColorIdentifier)
        || !presentAndEqual(m_imageSymbolIdentifier, that->m_imageSymbolIdentifier))
        return false;
    return speechPropertiesEqual(*this, *that);
}

TagValue CustomTagTemplate::tagValue() const
{
    ArchiveValue::Dictionary value;
    // The template is reached through weak_from_this, so a template not held by a std::shared_ptr
    // yields an empty dictionary.
    if (auto self = std::const_pointer_cast<TagEntity>(weak_from_this().lock()))
        value.insert(CustomTag::TagTemplateKey, ArchiveValue::fromObject(self));
    return ArchiveValue::fromDictionary(value, QStringLiteral("NSMutableDictionary"));
}

QImage CustomTagTemplate::panelImage() const
{
    // Cached in a mutable member; if no shared image provider exists, the image stays null and the
    // next call tries again.
    if (m_panelImage.isNull()) {
        if (const TagImagesProvider *provider = TagImagesProvider::shared())
            m_panelImage = provider->customTagImage(m_backgroundColorIdentifier, m_imageSymbolIdentifier, 100,
                                                    ControlTagScopeGlobal, false, true);
    }
    return m_panelImage;
}

std::shared_ptr<TagEntity> CustomTagTemplate::copy() const
{
    // The base copies the class, label, images and drag size; the copy is
    // detached (no director), so nothing here registers undo or announces.
    std::shared_ptr<TagEntity> entry = TagEntity::copy();
    // The static_cast relies on the base copy being made by makeEmpty, which produces a
    // CustomTagTemplate.
    auto *copy = static_cast<CustomTagTemplate *>(entry.get());
    copy->m_backgroundColorIdentifier = m_backgroundColorIdentifier;
    copy->m_imageSymbolIdentifier = m_imageSymbolIdentifier;
    copy->m_languageEnabled = m_languageEnabled;
    copy->m_voiceEnabled = m_voiceEnabled;
    copy->m_textModeEnabled = m_textModeEnabled;
    copy->m_characterByCharacterMode = m_characterByCharacterMode;
    copy->m_rateEnabled = m_rateEnabled;
    copy->m_volumeEnabled = m_volumeEnabled;
    copy->m_silenceEnabled = m_silenceEnabled;
    copy->m_languageCode = m_languageCode;
    copy->m_voiceIdentifier = m_voiceIdentifier;
    copy->m_rate = m_rate;
    copy->m_volume = m_volume;
    copy->m_silence = m_silence;
    // m_reference and m_director are not copied: the copy starts with reference 0 and gets its own
    // reference if it is ever dragged.
    copy->m_panelImage = m_panelImage;
    return entry;
}

std::shared_ptr<CustomTagTemplate> CustomTagTemplate::copyTemplate() const
{
    return std::static_pointer_cast<CustomTagTemplate>(copy());
}

// ---- Drag form ---------------------------------------------------------------------------

qint64 CustomTagTemplate::templateReference() const
{
    // Made lazily, so only templates that are actually dragged take a registry entry; m_reference
    // is mutable so this const getter can store it.
    if (m_reference == 0) {
        auto self = std::static_pointer_cast<CustomTagTemplate>(std::const_pointer_cast<TagEntity>(weak_from_this().lock()));
        if (self)
            m_reference = LiveTemplates::instance().add(self);
    }
    return m_reference;
}

std::shared_ptr<CustomTagTemplate> CustomTagTemplate::liveTemplateForReference(qint64 reference)
{
    // Zero and negative values are never handed out by add, so they are rejected before taking the
    // registry lock.
    return reference > 0 ? LiveTemplates::instance().find(reference) : nullptr;
}

std::shared_ptr<CustomTagTemplate>
CustomTagTemplate::liveTemplateOfDragPayload(const platform::ArchiveValue::Dictionary &payload)
{
    const ArchiveValue reference = payload.value(TemplateReferenceKey);
    // A missing key or a value of any other type means the reader must fall back to the archived
    // copy in the payload.
    if (reference.type() != ArchiveValue::Type::Integer)
        return nullptr;
    return liveTemplateForReference(reference.toInteger());
}

QByteArray CustomTagTemplate::pasteboardPropertyListForType(const QString &type) const
{
    const QByteArray data = TagEntity::pasteboardPropertyListForType(type);
    // Only the private drag type carries the reference; other types, and empty base data, pass
    // through unchanged.
    if (type != PrivateDragType || data.isEmpty())
        return data;
    auto payload = dragPayload(data);
    const qint64 reference = templateReference();
    // If the payload cannot be decoded, or the template has no shared owner, the base data is
    // returned unchanged and the reader decodes the archived entry.
    if (!payload || reference == 0)
        return data;
    payload->insert(TemplateReferenceKey, ArchiveValue::fromInteger(reference));
    // The payload is archived again as a whole, now with the reference key beside the entry's own
    // keys.
    return platform::KeyedArchiver::archivedData(ArchiveValue::fromDictionary(*payload));
}

// ---- Keyed archiving -------------------------------------------------------------------

void CustomTagTemplate::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    TagEntity::encodeWithCoder(coder);
    // Empty colour and symbol identifiers are left out; on decoding, a missing key leaves the
    // field at its null default.
    if (!m_backgroundColorIdentifier.isEmpty())
        coder.encodeString(m_backgroundColorIdentifier, BackgroundColorIdentifierKey);
    if (!m_imageSymbolIdentifier.isEmpty())
        coder.encodeString(m_imageSymbolIdentifier, ImageSymbolIdentifierKey);
    coder.encodeBool(m_languageEnabled, CustomTag::LanguageEnabledKey);
    // Values whose flag is off are not written. Decoding mirrors this, so a disabled language
    // comes back as a null code and a disabled text mode comes back as character by character on.
    if (m_languageEnabled && !m_languageCode.isNull())
        coder.encodeString(m_languageCode, CustomTag::LanguageCodeKey);
    coder.encodeBool(m_voiceEnabled, CustomTag::VoiceEnabledKey);
    if (m_voiceEnabled && m_voiceIdentifier)
        OVVoiceIdentifier::encode(coder, m_voiceIdentifier, CustomTag::VoiceIdentifierKey);
    coder.encodeBool(m_textModeEnabled, CustomTag::TextModeEnabledKey);
    if (m_textModeEnabled)
        coder.encodeBool(m_characterByCharacterMode, CustomTag::CharacterByCharacterModeKey);
    coder.encodeBool(m_rateEnabled, CustomTag::RateEnabledKey);
    // Rate and volume are stored as float, so a double such as 0.1 comes back as the nearest
    // float, not the exact value.
    coder.encodeFloat(float(m_rate), CustomTag::RateKey);
    coder.encodeBool(m_volumeEnabled, CustomTag::VolumeEnabledKey);
    coder.encodeFloat(float(m_volume), CustomTag::VolumeKey);
    coder.encodeBool(m_silenceEnabled, CustomTag::SilenceEnabledKey);
    coder.encodeInteger(qint64(m_silence), CustomTag::SilenceKey);
}

bool CustomTagTemplate::initWithCoder(platform::KeyedUnarchiver &coder)
{
    if (!TagEntity::initWithCoder(coder))
        return false;
    // The coded value refers back to this very template: keeping it would make the
    // template own itself. The value is derived anyway.
    TagEntity::setTagValue(TagValue());
    // Checked after the base has decoded the class, so a refused entry fails decoding as a whole.
    if (controlTagClass() != &CustomTag::staticTagClass()) {
        OV_LOG(QStringLiteral("Dropped a custom tag template whose tag class is not CustomTag."));
        return false;
    }
    // Read as from an empty object: whatever is missing reads off, 0 or none.
    if (coder.containsValueForKey(BackgroundColorIdentifierKey))
        m_backgroundColorIdentifier = coder.decodeString(BackgroundColorIdentifierKey);
    if (coder.containsValueForKey(ImageSymbolIdentifierKey))
        m_imageSymbolIdentifier = coder.decodeString(ImageSymbolIdentifierKey);
    m_languageEnabled = coder.decodeBool(CustomTag::LanguageEnabledKey);
    // Only read while the flag is on, so a code left in a file with the flag off is discarded.
    m_languageCode = m_languageEnabled ? coder.decodeString(CustomTag::LanguageCodeKey) : QString();
    m_voiceEnabled = coder.decodeBool(CustomTag::VoiceEnabledKey);
    m_voiceIdentifier = m_voiceEnabled ? OVVoiceIdentifier::decode(coder, CustomTag::VoiceIdentifierKey) : nullptr;
    m_textModeEnabled = coder.decodeBool(CustomTag::TextModeEnabledKey);
    // True, the constructor's default, when text mode is off, matching the encoder, which omits
    // the key in that case.
    m_characterByCharacterMode =
        m_textModeEnabled ? coder.decodeBool(CustomTag::CharacterByCharacterModeKey) : true;
    m_rateEnabled = coder.decodeBool(CustomTag::RateEnabledKey);
    m_rate = double(coder.decodeFloat(CustomTag::RateKey));
    m_volumeEnabled = coder.decodeBool(CustomTag::VolumeEnabledKey);
    m_volume = double(coder.decodeFloat(CustomTag::VolumeKey));
    m_silenceEnabled = coder.decodeBool(CustomTag::SilenceEnabledKey);
    // A negative number from a file is no pause, not an enormous one.
    const qint64 silence = coder.decodeInteger(CustomTag::SilenceKey);
    m_silence = silence > 0 ? uint64_t(silence) : 0;
    // Any cached image belonged to the state before decoding; clearing it makes panelImage draw
    // again from the decoded colour and symbol.
    m_panelImage = QImage();
    return true;
}

} // namespace orvane
