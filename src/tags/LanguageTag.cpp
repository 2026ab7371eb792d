/*
 * Implements the language tag as a ControlTag whose value is a language code string. Its tag class
 * is one BadgeTagClass built on first use: it creates default tags, builds a text from the code
 * and the country code the voices provider gives for it, and asks the images provider for the
 * badge image. Changing the code goes through commitValueChange so it can be undone. Equality and
 * the accessibility text both read the code back from the stored tag value, and defaults come from
 * TagVoicesProvider at each call.
 */
#include "tags/LanguageTag.h"

#include "tags/BadgeTagClass.h"
#include "tags/TagImagesProvider.h"
#include "tags/TagVoicesProvider.h"

#include <QLocale>

namespace orvane {

namespace {

// QString's == counts a null string and an empty one as equal, so the isNull check keeps them
// apart: null against "" gives false, while null against null gives true.
bool sameCode(const QString &a, const QString &b) { return a.isNull() == b.isNull() && a == b; }

// The language's name for people; the code itself when the locale data has no name for it.
QString displayName(const QString &code)
{
    if (code.isEmpty())
        return code;
    // A code QLocale cannot map to a language yields C or AnyLanguage; the raw code is shown then
    // rather than a name like "C".
    const QLocale locale(code);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return code;
    return QLocale::languageToString(locale.language());
}

} // namespace

// Delegates so a default tag goes through the same scope and value setup; the code is null when
// there is no voices provider.
LanguageTag::LanguageTag() : LanguageTag(defaultLanguageCode(), ControlTagScopeGlobal) {}

LanguageTag::LanguageTag(const QString &languageCode, ControlTagScope scope)
{
    setScopeType(scope);
    setControlTagValue(TagValue::fromString(languageCode));
}

const ControlTagClass &LanguageTag::staticTagClass()
{
    // A function-local static, built once on the first call; the lambdas run later, once per tag
    // that needs them.
    static const BadgeTagClass instance(
        ClassName, [] { return std::make_shared<LanguageTag>(); },
        [](const TagValue &value) {
            const QString code = value.toString();
            const TagVoicesProvider *voices = TagVoicesProvider::shared();
            // Without a provider, or for a null code, the country part is empty, so
            // "_countryCode=" ends the text.
            const QString country = voices && !code.isNull() ? voices->countryCodeForLanguageCode(code) : QString();
            return QStringLiteral("_languageCode=%1_countryCode=%2").arg(code, country);
        },
        [](const TagValue &value, uint64_t scope, uint64_t scale, bool needScaleSize, bool needAddGrade) {
            // Without an images provider the badge is a null QImage.
            const TagImagesProvider *images = TagImagesProvider::shared();
            return images ? images->languageTagImageForLanguageCode(value.toString(), scope, scale, needScaleSize,
                                                                    needAddGrade)
                          : QImage();
        });
    return instance;
}

const ControlTagClass &LanguageTag::tagClass() const { return staticTagClass(); }

QString LanguageTag::defaultLanguageCode()
{
    const TagVoicesProvider *voices = TagVoicesProvider::shared();
    return voices ? voices->defaultLanguageCode() : QString();
}

QString LanguageTag::languageCode() const { return controlTagValue().toString(); }

void LanguageTag::setLanguageCode(const QString &languageCode)
{
    // Comparing first means an unchanged code records no undo step; the old code is handed over so
    // undo can restore it through this same setter.
    const QString old = this->languageCode();
    if (sameCode(old, languageCode))
        return;
    commitValueChange(UndoActionNameKey, &LanguageTag::setLanguageCode, old, TagValue::fromString(languageCode), true,
                      true);
}

QString LanguageTag::axDescription() const
{
    return axText(QStringLiteral("LanguageTagAXDescription"), QStringLiteral("OpeningLanguageTagAXDescription"),
                  QStringLiteral("ClosingLanguageTagAXDescription"), displayName(languageCode()));
}

TagEditingViewController *LanguageTag::editingViewController() const
{
    return sharedEditor(QStringLiteral("LanguageTagEditingViewController"));
}

// Null is accepted so a tag without a code stays a valid tag.
bool LanguageTag::canUseTagValue(const TagValue &value) const { return value.isNull() || value.isString(); }

bool LanguageTag::isEqualToControlTag(const ControlTag &other) const
{
    const auto *tag = dynamic_cast<const LanguageTag *>(&other);
    if (!ControlTag::isEqualToControlTag(other) || !tag)
        return false;
    const QString mine = languageCode();
    // A receiver with a null code is never equal, even to another tag with a null code, although
    // sameCode alone would call two nulls equal.
    return !mine.isNull() && sameCode(mine, tag->languageCode());
}

// Reads the provider's default anew, so a reset follows the current default language.
void LanguageTag::setupDefaultValue() { setControlTagValue(TagValue::fromString(defaultLanguageCode())); }

QString LanguageTag::description() const
{
    return ControlTag::description() + QStringLiteral(", LanguageCode = '%1'").arg(languageCode());
}

} // namespace orvane
