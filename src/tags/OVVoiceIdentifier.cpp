/*
 * Implements the immutable voice identifier. create requires a non-empty voice id or synthesizer
 * id. fromDictionary and dictionaryRepresentation convert to and from a QVariantMap with the four
 * keys, and encodeWithCoder and initWithCoder do the same through the keyed archiver. Equality
 * goes by voice id first, then by synthesizer id together with the voice number. Registration with
 * CodingRegistry happens once, lazily, from create and from the archive helpers, so decoding finds
 * a factory for "OVVoiceIdentifier".
 */
#include "OVVoiceIdentifier.h"

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/CodingRegistry.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <mutex>

namespace orvane {

using platform::ArchiveValue;

namespace {

bool isSet(const QString &text)
{
    return !text.isEmpty();
}

/// A string entry of the dictionary form; none for an absent or non-string entry.
QString stringEntry(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    // The type is checked exactly, so a number stored under a string key reads as none.
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

/// The unsigned value of a number entry (negative numbers keep their bits); 0 otherwise.
quint64 unsignedEntry(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
        // The cast keeps the bits, e.g. -1 becomes 18446744073709551615.
        return static_cast<quint64>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Out-of-range and NaN values must not reach an undefined conversion.
        return d >= 0 && d < 18446744073709551616.0 ? static_cast<quint64>(d) : 0;
    }
    default:
        return 0;
    }
}

} // namespace

OVVoiceIdentifierPtr OVVoiceIdentifier::create(const QString &cocoaVoiceId, const QString &synthesizerId,
                                               quint64 synthesizerVoiceId, const QString &voiceName)
{
    // isSet tests isEmpty, so empty and null strings both count as unset.
    if (!isSet(cocoaVoiceId) && !isSet(synthesizerId))
        return nullptr;
    // Registering here means any identifier that exists can later be decoded by class name.
    registerCodingClass();
    // Built with new rather than make_shared because the constructor is private.
    std::shared_ptr<OVVoiceIdentifier> identifier(new OVVoiceIdentifier);
    identifier->m_cocoaVoiceId = cocoaVoiceId;
    identifier->m_synthesizerId = synthesizerId;
    identifier->m_synthesizerVoiceId = synthesizerVoiceId;
    identifier->m_voiceName = voiceName;
    return identifier;
}

OVVoiceIdentifierPtr OVVoiceIdentifier::fromDictionary(const QVariantMap &dictionary)
{
    return create(stringEntry(dictionary, CocoaVoiceIdKey), stringEntry(dictionary, SynthesizerIdKey),
                  unsignedEntry(dictionary, SynthesizerVoiceIdKey), stringEntry(dictionary, VoiceNameKey));
}

QVariantMap OVVoiceIdentifier::dictionaryRepresentation() const
{
    QVariantMap dictionary;
    // The voice number is always written, even 0.
    dictionary.insert(SynthesizerVoiceIdKey, QVariant::fromValue<quint64>(m_synthesizerVoiceId));
    // Tested with isNull, not isSet, so an empty but non-null string is still written.
    if (!m_cocoaVoiceId.isNull())
        dictionary.insert(CocoaVoiceIdKey, m_cocoaVoiceId);
    if (!m_synthesizerId.isNull())
        dictionary.insert(SynthesizerIdKey, m_synthesizerId);
    if (!m_voiceName.isNull())
        dictionary.insert(VoiceNameKey, m_voiceName);
    return dictionary;
}

bool OVVoiceIdentifier::isEqual(const OVVoiceIdentifier *other) const
{
    if (other == this)
        return true;
    if (!other)
        return false;
    // A matching voice id decides on its own; the synthesizer fields are ignored then. When the
    // voice ids differ, equal synthesizer ids and voice numbers still make the two equal.
    if (isSet(m_cocoaVoiceId) && m_cocoaVoiceId == other->m_cocoaVoiceId)
        return true;
    return isSet(m_synthesizerId) && m_synthesizerId == other->m_synthesizerId
        && m_synthesizerVoiceId == other->m_synthesizerVoiceId;
}

bool OVVoiceIdentifier::isEqualToObject(const platform::Coding *other) const
{
    return isEqual(dynamic_cast<const OVVoiceIdentifier *>(other));
}

bool OVVoiceIdentifier::equal(const OVVoiceIdentifierPtr &a, const OVVoiceIdentifierPtr &b)
{
    // Pointer equality also covers both being null.
    if (a == b)
        return true;
    return a && b && a->isEqual(b.get());
}

QString OVVoiceIdentifier::description() const
{
    return platform::formatString(
        QStringLiteral("CocoaVoiceId = '%@', SynthesizerId = '%@'. SynthesizerVoiceId = '%lu'. VoiceName = '%@'."),
        {m_cocoaVoiceId, m_synthesizerId, m_synthesizerVoiceId, m_voiceName});
}

void OVVoiceIdentifier::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    // Stored as signed; initWithCoder casts it back to unsigned, so values above the qint64
    // maximum come back with the same bits.
    coder.encodeInteger(static_cast<qint64>(m_synthesizerVoiceId), SynthesizerVoiceIdKey);
    coder.encodeString(m_cocoaVoiceId, CocoaVoiceIdKey);
    coder.encodeString(m_synthesizerId, SynthesizerIdKey);
    coder.encodeString(m_voiceName, VoiceNameKey);
}

bool OVVoiceIdentifier::initWithCoder(platform::KeyedUnarchiver &coder)
{
    m_cocoaVoiceId = coder.decodeString(CocoaVoiceIdKey);
    m_synthesizerId = coder.decodeString(SynthesizerIdKey);
    m_synthesizerVoiceId = static_cast<quint64>(coder.decodeInteger(SynthesizerVoiceIdKey));
    m_voiceName = coder.decodeString(VoiceNameKey);
    return true;
}

void OVVoiceIdentifier::registerCodingClass()
{
    static std::once_flag once;
    // call_once runs the registration once, even when the first calls come from several threads.
    std::call_once(once, [] {
        platform::CodingRegistry::registerClass({ClassName, QStringLiteral("NSObject")}, [] {
            return std::shared_ptr<platform::Coding>(new OVVoiceIdentifier);
        });
    });
}

ArchiveValue OVVoiceIdentifier::toArchiveValue(const OVVoiceIdentifierPtr &identifier)
{
    registerCodingClass();
    // The archiver only reads the object; the value stays immutable.
    return ArchiveValue::fromObject(std::const_pointer_cast<OVVoiceIdentifier>(identifier));
}

void OVVoiceIdentifier::encode(platform::KeyedArchiver &coder, const OVVoiceIdentifierPtr &identifier,
                               const QString &key)
{
    coder.encodeObject(toArchiveValue(identifier), key);
}

OVVoiceIdentifierPtr OVVoiceIdentifier::decode(platform::KeyedUnarchiver &coder, const QString &key)
{
    // Registering first lets the unarchiver build the class by name.
    registerCodingClass();
    return coder.decodeObjectOfClass<OVVoiceIdentifier>(key, ClassName);
}

} // namespace orvane
