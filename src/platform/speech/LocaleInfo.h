#pragma once
// Locale identifiers as the voices use them ("en_US", "de", "cmn_Latn"): their
// components, identifiers made from components, and display names of language
// codes, country codes and identifiers in a chosen locale (ICU's tables).
// Identifiers are kept as strings: a QLocale would turn "de" into "de_DE" and
// lose the difference between a voice with and one without a country.
#include <QString>

namespace orvane::platform {

class LocaleInfo {
public:
    /// The language component ("en" of "en_US"); empty for an empty identifier.
    static QString languageCode(const QString &localeIdentifier);
    /// The script component ("Latn" of "cmn_Latn"); empty when there is none.
    static QString scriptCode(const QString &localeIdentifier);
    /// The country component ("US" of "en_US", "419" of "es_419"); empty when there is none.
    static QString countryCode(const QString &localeIdentifier);
    /// "en" and "US" → "en_US"; "en" and "" → "en"; empty without a language.
    static QString identifierFromComponents(const QString &languageCode, const QString &countryCode);

    /// The identifier of the user's locale (QLocale's default, e.g. "en_US").
    static QString currentLocaleIdentifier();

    /// Name of a language code in the language of `displayLocale` ("de" → "German"
    /// for "en_US"); the code itself when the tables do not know it; empty for an empty code.
    static QString displayNameForLanguageCode(const QString &languageCode, const QString &displayLocale);
    /// Name of a country code ("US" → "United States"); the code itself when unknown.
    static QString displayNameForCountryCode(const QString &countryCode, const QString &displayLocale);
    /// Name of a whole identifier ("en_US" → "English (United States)").
    static QString displayNameForLocaleIdentifier(const QString &localeIdentifier, const QString &displayLocale);

    /// Every word's first letter upper case and its other letters lower case
    /// ("norwegian bokmål" → "Norwegian Bokmål").
    static QString capitalized(const QString &text);

    /// The file manager's order of names in the user's locale: case-insensitive,
    /// digits compared as numbers. Negative, 0 or positive.
    static int localizedStandardCompare(const QString &a, const QString &b);
};

} // namespace orvane::platform
