#pragma once
// The name of one speech voice, whether or not the voice is installed: the value
// of a voice tag, a template's voice, a language's default voice in the settings,
// a pronunciation's voice limit and the identity of an installed voice.
//
// An immutable value shared as std::shared_ptr<const OVVoiceIdentifier>; "no
// voice" is a null pointer. It has a dictionary form (property lists, settings)
// and a keyed-archive form (class "OVVoiceIdentifier") with the same four keys.
#include "platform/foundation/Coding.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace orvane {

namespace platform {
class ArchiveValue;
}

class OVVoiceIdentifier;
using OVVoiceIdentifierPtr = std::shared_ptr<const OVVoiceIdentifier>;

class OVVoiceIdentifier final : public platform::Coding,
                                public std::enable_shared_from_this<OVVoiceIdentifier> {
public:
    static inline const QString ClassName = QStringLiteral("OVVoiceIdentifier");
    static inline const QString CocoaVoiceIdKey = QStringLiteral("CocoaVoiceId");
    static inline const QString SynthesizerIdKey = QStringLiteral("SynthesizerId");
    static inline const QString SynthesizerVoiceIdKey = QStringLiteral("SynthesizerVoiceId");
    static inline const QString VoiceNameKey = QStringLiteral("VoiceName");

    /// A new identifier; null when both the voice id and the synthesizer id are
    /// null or empty. Null strings stand for "none".
    static OVVoiceIdentifierPtr create(const QString &cocoaVoiceId, const QString &synthesizerId,
                                       quint64 synthesizerVoiceId, const QString &voiceName);
    /// From the dictionary form; null when it names neither a voice id nor a
    /// synthesizer id. Entries of the wrong type count as absent.
    static OVVoiceIdentifierPtr fromDictionary(const QVariantMap &dictionary);

    /// The dictionary form: "SynthesizerVoiceId" always, the strings only when set.
    QVariantMap dictionaryRepresentation() const;

    const QString &cocoaVoiceId() const { return m_cocoaVoiceId; }
    const QString &synthesizerId() const { return m_synthesizerId; }
    quint64 synthesizerVoiceId() const { return m_synthesizerVoiceId; }
    const QString &voiceName() const { return m_voiceName; }

    /// The value is immutable: a copy is this very object.
    OVVoiceIdentifierPtr copy() const { return shared_from_this(); }

    /// Same object; or equal voice ids; or equal synthesizer ids and voice
    /// numbers. A field that is none or empty never matches; the name never counts.
    bool isEqual(const OVVoiceIdentifier *other) const;
    /// As isEqual, for any archived object (false for other classes).
    bool isEqualToObject(const platform::Coding *other) const;
    /// Both null, or both set and equal.
    static bool equal(const OVVoiceIdentifierPtr &a, const OVVoiceIdentifierPtr &b);

    /// "CocoaVoiceId = '…', SynthesizerId = '…'. SynthesizerVoiceId = '…'. VoiceName = '…'."
    QString description() const;

    // Keyed archiving.
    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    /// Sets the four fields as stored; it does not apply the "none" rule of create.
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

    /// Registers the class for decoding (once; later calls do nothing). The
    /// helpers below call it; decode sites of their own call it first.
    static void registerCodingClass();
    /// The archive value of an identifier (null for none).
    static platform::ArchiveValue toArchiveValue(const OVVoiceIdentifierPtr &identifier);
    /// Encodes an identifier under key (a null reference for none).
    static void encode(platform::KeyedArchiver &coder, const OVVoiceIdentifierPtr &identifier, const QString &key);
    /// Decodes the identifier under key; null when absent or of another class.
    static OVVoiceIdentifierPtr decode(platform::KeyedUnarchiver &coder, const QString &key);

private:
    OVVoiceIdentifier() = default;

    QString m_cocoaVoiceId;
    QString m_synthesizerId;
    quint64 m_synthesizerVoiceId = 0;
    QString m_voiceName;
};

} // namespace orvane

Q_DECLARE_METATYPE(orvane::OVVoiceIdentifierPtr)
