/*
 * Keeps the name registry of control tag classes and the class-level helpers every tag class
 * inherits: the archive class chain, the image cache key and the cached image lookup.
 * registerClass stores a class by name under a mutex and also gives the coding registry a factory
 * that makes tags under a MadeForDecoding guard. named() and registerBuiltInClasses() run the
 * built-in registration exactly once through std::call_once, so a lookup never sees an empty
 * registry of built-ins.
 */
#include "tags/ControlTagClass.h"

#include "platform/foundation/CodingRegistry.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextAttributeCoding.h"
#include "tags/ChapterTag.h"
#include "tags/ControlTag.h"
#include "tags/CustomTag.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TagImageStorages.h"
#include "tags/TextModeTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

#include <QHash>

#include <mutex>

namespace orvane {

namespace {

// Only the name table is guarded here; the coding registry is called outside this lock.
struct Registry {
    std::mutex mutex;
    QHash<QString, const ControlTagClass *> classes;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// Booleans go into image keys as "1" or "0", keeping the keys short and stable.
QString flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

QStringList ControlTagClass::classChain() const
{
    // For "RateTag" the chain is RateTag, ControlTag, NSTextAttachment, NSObject; for the base
    // class "ControlTag" is not repeated.
    QStringList chain{m_name};
    if (m_name != QLatin1String("ControlTag"))
        chain << QStringLiteral("ControlTag");
    chain << QStringLiteral("NSTextAttachment") << QStringLiteral("NSObject");
    return chain;
}

TagImageStorages *ControlTagClass::imageStorages() const
{
    OV_LOG(QStringLiteral("+imageStorages is not overriden for class = '%1'!").arg(m_name));
    return nullptr;
}

QString ControlTagClass::stringKeyOfImageForScaleFactor(uint64_t scale, uint64_t scope, const TagValue &,
                                                        bool needScaleSizeOfImage, bool isTagEnabled) const
{
    // For example, scale 2, scope 1, needScale true and enabled false give
    // "ScaleFactor=2_scopeType=1_needScale=1_isTagEnabled=0".
    return QStringLiteral("ScaleFactor=%1_scopeType=%2_needScale=%3_isTagEnabled=%4")
        .arg(scale)
        .arg(scope)
        .arg(flag(needScaleSizeOfImage), flag(isTagEnabled));
}

QImage ControlTagClass::controlTagImageForScaleFactor(uint64_t scale, uint64_t scope, const TagValue &value,
                                                      bool needScaleSizeOfImage, bool isTagEnabled) const
{
    TagImageStorages *storages = imageStorages();
    if (!storages)
        return {};
    // The key comes through the virtual stringKeyOfImageForScaleFactor, so subclasses that add
    // value parts to the key are looked up under their own keys. Without storages the result is a
    // null image.
    return storages->find(stringKeyOfImageForScaleFactor(scale, scope, value, needScaleSizeOfImage, isTagEnabled));
}

void ControlTagClass::registerClass(const ControlTagClass &tagClass)
{
    {
        Registry &r = registry();
        std::lock_guard lock(r.mutex);
        // insert replaces any earlier class under the same name, so the later registration wins.
        r.classes.insert(tagClass.name(), &tagClass);
    }
    const ControlTagClass *cls = &tagClass;
    // The registry makes objects only for the unarchiver, which sets the tag id.
    platform::CodingRegistry::registerClass(tagClass.classChain(), [cls] {
        // The guard lives only while create() runs, so the tag is made without a fresh tag id and
        // the unarchiver that asked for it sets the id.
        const ControlTag::MadeForDecoding decoding;
        return std::shared_ptr<platform::Coding>(cls->create());
    });
}

const ControlTagClass *ControlTagClass::named(const QString &name)
{
    // Registering the built-ins first means a name lookup works even before any decode helper has
    // run.
    registerBuiltInClasses();
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return r.classes.value(name, nullptr);
}

void ControlTagClass::registerBuiltInClasses()
{
    static std::once_flag once;
    // call_once makes concurrent first callers wait until registration has finished. registerClass
    // does not call named(), so nothing here re-enters the once block.
    std::call_once(once, [] {
        platform::TextAttributeCoding::registerClasses();
        TagValueContainer::registerCodingClass();
        for (const ControlTagClass *cls :
             {&SilenceTag::staticTagClass(), &VolumeTag::staticTagClass(), &RateTag::staticTagClass(),
              &TextModeTag::staticTagClass(), &VoiceTag::staticTagClass(), &LanguageTag::staticTagClass(),
              &ChapterTag::staticTagClass(), &SkipTextTag::staticTagClass()})
            registerClass(*cls);
        // Custom tags register their own coding class here rather than through registerClass.
        CustomTag::registerCodingClass();
    });
}

} // namespace orvane
