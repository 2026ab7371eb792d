/*
 * Implements TagVoicesProvider from two public hash tables that callers may edit. countries maps a
 * language code to its default voice's country, and voices maps a voice id to a display name and
 * locale. Identifier lookups key on cocoaVoiceId. The static voice helper builds identifiers whose
 * cocoaVoiceId is the given id, so they land in the voices table.
 */
#pragma once
// Installed voices for the tag image benchmark and sheet, without a synthesizer:
// a few languages with the country of their default voice, and voices with
// their locales.
#include "tags/TagVoicesProvider.h"

#include <QHash>

namespace orvane::bench {

class BenchTagVoices final : public TagVoicesProvider {
public:
    // ja, eo, cy and jbo map to an empty string, whereas an unlisted code yields a null QString
    // from value().
    QHash<QString, QString> countries{
        {QStringLiteral("en"), QStringLiteral("US")}, {QStringLiteral("de"), QStringLiteral("DE")},
        {QStringLiteral("fr"), QStringLiteral("FR")}, {QStringLiteral("es"), QStringLiteral("419")},
        {QStringLiteral("ja"), QStringLiteral("")},   {QStringLiteral("eo"), QStringLiteral("")},
        {QStringLiteral("cy"), QStringLiteral("")},   {QStringLiteral("jbo"), QStringLiteral("")},
    };
    // Voice id → (name, locale).
    QHash<QString, std::pair<QString, QString>> voices{
        {QStringLiteral("victoria"), {QStringLiteral("victoria"), QStringLiteral("en_US")}},
        {QStringLiteral("anna"), {QStringLiteral("Anna"), QStringLiteral("de_DE")}},
        {QStringLiteral("thomas"), {QStringLiteral("Thomas"), QStringLiteral("fr_FR")}},
        {QStringLiteral("kyoko"), {QStringLiteral("Kyoko"), QStringLiteral("ja")}},
    };

    OVVoiceIdentifierPtr defaultVoiceIdentifier() const override { return voice(QStringLiteral("victoria")); }
    QString defaultLanguageCode() const override { return QStringLiteral("en"); }
    // A null identifier or one not in voices gives a null QString rather than an error.
    QString installedVoiceName(const OVVoiceIdentifierPtr &id) const override
    {
        return id && voices.contains(id->cocoaVoiceId()) ? voices.value(id->cocoaVoiceId()).first : QString();
    }
    QString countryCodeForLanguageCode(const QString &code) const override { return countries.value(code); }
    QString installedVoiceLocaleIdentifier(const OVVoiceIdentifierPtr &id) const override
    {
        return id && voices.contains(id->cocoaVoiceId()) ? voices.value(id->cocoaVoiceId()).second : QString();
    }

    // storedName falls back to id only when null; an explicitly empty stored name is kept.
    static OVVoiceIdentifierPtr voice(const QString &id, const QString &storedName = QString())
    {
        return OVVoiceIdentifier::create(id, QStringLiteral("bench"), 0, storedName.isNull() ? id : storedName);
    }
};

} // namespace orvane::bench
