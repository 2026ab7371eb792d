/*
 * Locale helpers: splitting identifiers such as "zh-Hant-TW" into language, script and country
 * codes, asking ICU for localized display names, capitalizing words and comparing strings in the
 * current locale's order. The display-name methods first parse or check their input and return it
 * unchanged when ICU yields nothing. Comparison caches one ICU collator per thread and rebuilds it
 * when the current locale changes.
 */
#include "LocaleInfo.h"

#include <QLocale>
#include <QStringList>

#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace orvane::platform {

namespace {

struct Components {
    QString language, script, country;
};

bool isAsciiLetters(const QString &part)
{
    return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
}

bool isAsciiDigits(const QString &part)
{
    return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.unicode() < 128 && c.isDigit(); });
}

// Hyphens and underscores are treated alike. The language must be ASCII letters; an optional
// four-letter script follows, then a country of two letters or three digits, and anything after is
// ignored. So "zh-Hant-TW" gives zh, Hant and TW, "en_US_POSIX" gives en and US, and "de_1996" has
// no country.
Components split(const QString &identifier)
{
    Components out;
    QString normalized = identifier;
    normalized.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QStringList parts = normalized.split(QLatin1Char('_'));
    // An identifier that does not start with ASCII letters yields three empty parts.
    if (parts.isEmpty() || !isAsciiLetters(parts.first()))
        return out;
    out.language = parts.first();
    qsizetype i = 1;
    if (i < parts.size() && parts[i].size() == 4 && isAsciiLetters(parts[i]))
        out.script = parts[i++];
    if (i < parts.size() && ((parts[i].size() == 2 && isAsciiLetters(parts[i])) || (parts[i].size() == 3 && isAsciiDigits(parts[i]))))
        out.country = parts[i];
    return out;
}

QString fromIcu(const icu::UnicodeString &text)
{
    // Copies the UTF-16 units, which both libraries use.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QString &identifier)
{
    // ICU takes the identifier as a narrow char string.
    return icu::Locale(identifier.toLatin1().constData());
}

} // namespace

QString LocaleInfo::languageCode(const QString &localeIdentifier) { return split(localeIdentifier).language; }
QString LocaleInfo::scriptCode(const QString &localeIdentifier) { return split(localeIdentifier).script; }
QString LocaleInfo::countryCode(const QString &localeIdentifier) { return split(localeIdentifier).country; }

QString LocaleInfo::identifierFromComponents(const QString &languageCode, const QString &countryCode)
{
    if (languageCode.isEmpty())
        return {};
    return countryCode.isEmpty() ? languageCode : languageCode + QLatin1Char('_') + countryCode;
}

QString LocaleInfo::currentLocaleIdentifier() { return QLocale().name(); }

QString LocaleInfo::displayNameForLanguageCode(const QString &languageCode, const QString &displayLocale)
{
    if (languageCode.isEmpty())
        return {};
    // Codes that are not plain ASCII letters are shown as given, without asking ICU.
    if (!isAsciiLetters(languageCode))
        return languageCode;
    icu::UnicodeString name;
    icuLocale(languageCode).getDisplayLanguage(icuLocale(displayLocale), name);
    const QString text = fromIcu(name);
    return text.isEmpty() ? languageCode : text;
}

QString LocaleInfo::displayNameForCountryCode(const QString &countryCode, const QString &displayLocale)
{
    if (countryCode.isEmpty())
        return {};
    if (!isAsciiLetters(countryCode) && !isAsciiDigits(countryCode))
        return countryCode;
    icu::UnicodeString name;
    // The country is paired with the undetermined language "und" so that ICU treats it as a
    // region.
    icu::Locale("und", countryCode.toLatin1().constData()).getDisplayCountry(icuLocale(displayLocale), name);
    const QString text = fromIcu(name);
    return text.isEmpty() ? countryCode : text;
}

QString LocaleInfo::displayNameForLocaleIdentifier(const QString &localeIdentifier, const QString &displayLocale)
{
    const Components parts = split(localeIdentifier);
    if (parts.language.isEmpty())
        return localeIdentifier;
    // The identifier is rebuilt from its parsed parts, with underscores and without any trailing
    // parts, before ICU names it: "en-US-POSIX" is named as en_US.
    QString canonical = parts.language;
    if (!parts.script.isEmpty())
        canonical += QLatin1Char('_') + parts.script;
    if (!parts.country.isEmpty())
        canonical += QLatin1Char('_') + parts.country;
    icu::UnicodeString name;
    icuLocale(canonical).getDisplayName(icuLocale(displayLocale), name);
    const QString text = fromIcu(name);
    return text.isEmpty() ? localeIdentifier : text;
}

QString LocaleInfo::capitalized(const QString &text)
{
    QString out = text;
    bool wordStart = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        // Each UTF-16 unit is cased on its own. The first non-space character at the start or
        // after white space is upper-cased and the rest are lowered: "hELLO wORLD" becomes "Hello
        // World".
        out[i] = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return out;
}

int LocaleInfo::localizedStandardCompare(const QString &a, const QString &b)
{
    // One collator per thread and locale: the export thread sorts too. Secondary
    // strength ignores case; numeric collation puts "Voice 2" before "Voice 10".
    thread_local QString collatorLocale;
    thread_local std::unique_ptr<icu::Collator> collator;
    const QString current = currentLocaleIdentifier();
    if (!collator || collatorLocale != current) {
        UErrorCode error = U_ZERO_ERROR;
        // The "C" locale has no ICU counterpart, so it uses the root collation.
        const icu::Locale locale = current == QLatin1String("C") ? icu::Locale::getRoot() : icuLocale(current);
        collator.reset(icu::Collator::createInstance(locale, error));
        if (U_FAILURE(error) || !collator) {
            // On failure nothing is cached, so the next call tries again; until then, a
            // case-insensitive comparison is used.
            collator.reset();
            return QString::compare(a, b, Qt::CaseInsensitive);
        }
        collator->setStrength(icu::Collator::SECONDARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, error);
        collatorLocale = current;
    }
    UErrorCode error = U_ZERO_ERROR;
    const UCollationResult result = collator->compare(reinterpret_cast<const char16_t *>(a.utf16()), int32_t(a.size()),
                                                      reinterpret_cast<const char16_t *>(b.utf16()), int32_t(b.size()), error);
    if (U_FAILURE(error))
        return QString::compare(a, b, Qt::CaseInsensitive);
    // Results are only -1, 0 or 1. At secondary strength, strings that differ only in case compare
    // as 0.
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

} // namespace orvane::platform
