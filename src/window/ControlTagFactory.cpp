/*
 * Builds the tags the window inserts. tagWithClass checks the class against the nine insertable
 * classes and forces a global scope on classes that cannot be local. It then asks the class for a
 * default tag and uses it to test the value. A null or unusable value returns that default tag; a
 * usable one goes to madeWithValue, which picks the concrete tag type by class and converts the
 * value for it.
 */
#include "window/ControlTagFactory.h"

#include "platform/foundation/Log.h"
#include "tags/ChapterTag.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TextModeTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

#include <algorithm>

namespace orvane {

namespace {

// Compares class objects by address, so a class matches only when it is the very object its
// staticTagClass returns, not an equal copy.
bool is(const ControlTagClass &tagClass, const ControlTagClass &other) { return &tagClass == &other; }

/// Numbers of rates and volumes pass through single precision, as they are stored.
double singlePrecision(const TagValue &value) { return double(float(value.toReal())); }

// Called only after the probe has accepted the value. Chapter and silence tags take no scope. A
// negative silence clamps to 0, so -200 makes a 0 millisecond tag, not a huge unsigned one.
std::shared_ptr<ControlTag> madeWithValue(const ControlTagClass &tagClass, const TagValue &value,
                                          ControlTagScope scope)
{
    if (is(tagClass, ChapterTag::staticTagClass()))
        return std::make_shared<ChapterTag>();
    if (is(tagClass, SilenceTag::staticTagClass()))
        return std::make_shared<SilenceTag>(uint64_t(std::max<qint64>(0, value.toInteger())));
    // A rate of 0.1 is kept as the nearest float and read back as about 0.10000000149.
    if (is(tagClass, RateTag::staticTagClass()))
        return std::make_shared<RateTag>(singlePrecision(value), scope);
    if (is(tagClass, VolumeTag::staticTagClass()))
        return std::make_shared<VolumeTag>(singlePrecision(value), scope);
    if (is(tagClass, TextModeTag::staticTagClass()))
        return std::make_shared<TextModeTag>(value.toBool(), scope);
    if (is(tagClass, VoiceTag::staticTagClass()))
        return std::make_shared<VoiceTag>(value.objectAs<OVVoiceIdentifier>(), scope);
    if (is(tagClass, LanguageTag::staticTagClass()))
        return std::make_shared<LanguageTag>(value.toString(), scope);
    if (is(tagClass, SkipTextTag::staticTagClass()))
        return std::make_shared<SkipTextTag>(value.toBool(), scope);
    if (is(tagClass, CustomTag::staticTagClass())) {
        const auto tagTemplate = value.toDictionary().value(CustomTag::TagTemplateKey).objectAs<CustomTagTemplate>();
        return std::make_shared<CustomTag>(tagTemplate, scope);
    }
    // Reached only for classes outside this list; the check in tagWithClass admits the same nine
    // classes.
    return nullptr;
}

} // namespace

bool ControlTagFactory::isInsertableClass(const ControlTagClass &tagClass)
{
    for (const ControlTagClass *known :
         {&ChapterTag::staticTagClass(), &SilenceTag::staticTagClass(), &RateTag::staticTagClass(),
          &VolumeTag::staticTagClass(), &VoiceTag::staticTagClass(), &LanguageTag::staticTagClass(),
          &TextModeTag::staticTagClass(), &CustomTag::staticTagClass(), &SkipTextTag::staticTagClass()}) {
        if (is(tagClass, *known))
            return true;
    }
    return false;
}

std::shared_ptr<ControlTag> ControlTagFactory::tagWithClass(const ControlTagClass &tagClass, const TagValue &value,
                                                            ControlTagScope scope)
{
    if (!isInsertableClass(tagClass))
        return nullptr;
    // Done before either return, so both the default tag and the converted one get the forced
    // scope.
    if (!tagClass.canBeLocal())
        scope = ControlTagScopeGlobal;
    // The class's default tag both tests the value and is the result when the value is refused.
    const std::shared_ptr<ControlTag> probe = tagClass.create();
    if (value.isNull() || !probe->canUseTagValue(value)) {
        // No value (a plain palette entry) or one the class cannot use (it came from
        // a file or another program): the class's own default, never a tag that
        // reads as 0 words per minute or draws nothing.
        if (!value.isNull())
            OV_LOG(QStringLiteral("A %1 value the class cannot use; the tag takes the default value.")
                       .arg(tagClass.name()));
        probe->setScopeType(scope);
        return probe;
    }
    return madeWithValue(tagClass, value, scope);
}

} // namespace orvane
