/*
 * Implements a control tag whose value is a voice identifier, kept in the tag value as the
 * identifier's archive value and read back with objectAs. Defaults come from the shared
 * TagVoicesProvider and are null when there is no provider. The class object is built once; it
 * renders the value as a "_voiceID=" string and asks the shared TagImagesProvider for the badge
 * image. Changes are undoable, and identifiers are compared both by pointer and by isEqual.
 */
#include "tags/VoiceTag.h"

#include "tags/BadgeTagClass.h"
#include "tags/TagImagesProvider.h"
#include "tags/TagVoicesProvider.h"

namespace orvane {

namespace {

OVVoiceIdentifierPtr identifierOf(const TagValue &value)
{
    // The result is null whenever the value holds no OVVoiceIdentifier, which is exactly what
    // canUseTagValue checks.
    return value.objectAs<OVVoiceIdentifier>();
}

} // namespace

OVVoiceIdentifierPtr defaultTagVoiceIdentifier()
{
    const TagVoicesProvider *voices = TagVoicesProvider::shared();
    // Without a provider the result is a null identifier, not a fallback voice.
    return voices ? voices->defaultVoiceIdentifier() : nullptr;
}

VoiceTag::VoiceTag() : VoiceTag(defaultTagVoiceIdentifier(), ControlTagScopeGlobal) {}

VoiceTag::VoiceTag(const OVVoiceIdentifierPtr &voiceIdentifier, ControlTagScope scope)
{
    setScopeType(scope);
    setControlTagValue(OVVoiceIdentifier::toArchiveValue(voiceIdentifier));
}

const ControlTagClass &VoiceTag::staticTagClass()
{
    static const BadgeTagClass instance(
        ClassName, [] { return std::make_shared<VoiceTag>(); },
        [](const TagValue &value) {
            const OVVoiceIdentifierPtr identifier = identifierOf(value);
            // A value without an identifier renders as "_voiceID=(null)".
            return QStringLiteral("_voiceID=%1").arg(identifier ? identifier->description() : QStringLiteral("(null)"));
        },
        [](const TagValue &value, uint64_t scope, uint64_t scale, bool needScaleSize, bool needAddGrade) {
            const TagImagesProvider *images = TagImagesProvider::shared();
            // Without an images provider the badge image is an empty QImage.
            return images ? images->voiceTagImageForVoiceIdentifier(identifierOf(value), scope, scale, needScaleSize,
                                                                    needAddGrade)
                          : QImage();
        });
    return instance;
}

const ControlTagClass &VoiceTag::tagClass() const { return staticTagClass(); }

OVVoiceIdentifierPtr VoiceTag::voiceIdentifier() const { return identifierOf(controlTagValue()); }

void VoiceTag::setVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier)
{
    const OVVoiceIdentifierPtr old = this->voiceIdentifier();
    // Pointer equality covers two null identifiers. A null old identifier with a non-null new one
    // counts as a change.
    if (old == voiceIdentifier || (old && old->isEqual(voiceIdentifier.get())))
        return;
    // Both flags are true, so a new voice is reported as a value change and as a visual one; the
    // badge image is drawn from this value.
    commitValueChange(UndoActionNameKey, &VoiceTag::setVoiceIdentifier, old,
                      OVVoiceIdentifier::toArchiveValue(voiceIdentifier), true, true);
}

QString VoiceTag::axDescription() const
{
    const TagVoicesProvider *voices = TagVoicesProvider::shared();
    const OVVoiceIdentifierPtr identifier = voiceIdentifier();
    // The name stays empty when there is no provider or no identifier.
    const QString name = voices && identifier ? voices->installedVoiceName(identifier) : QString();
    return axText(QStringLiteral("VoiceTagAXDescription"), QStringLiteral("OpeningVoiceTagAXDescription"),
                  QStringLiteral("ClosingVoiceTagAXDescription"), name);
}

TagEditingViewController *VoiceTag::editingViewController() const
{
    return sharedEditor(QStringLiteral("VoiceTagEditingViewController"));
}

bool VoiceTag::canUseTagValue(const TagValue &value) const
{
    return value.isNull() || identifierOf(value) != nullptr;
}

bool VoiceTag::isEqualToControlTag(const ControlTag &other) const
{
    const auto *tag = dynamic_cast<const VoiceTag *>(&other);
    if (!ControlTag::isEqualToControlTag(other) || !tag)
        return false;
    const OVVoiceIdentifierPtr mine = voiceIdentifier();
    return mine && mine->isEqual(tag->voiceIdentifier().get());
}

// Reads the provider again, so the result can differ from the voice chosen when the tag was
// constructed.
void VoiceTag::setupDefaultValue() { setControlTagValue(OVVoiceIdentifier::toArchiveValue(defaultTagVoiceIdentifier())); }

QString VoiceTag::description() const
{
    const OVVoiceIdentifierPtr identifier = voiceIdentifier();
    return ControlTag::description()
        + QStringLiteral(", VoiceId = '%1'").arg(identifier ? identifier->description() : QStringLiteral("(null)"));
}

} // namespace orvane
