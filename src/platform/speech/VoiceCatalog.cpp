/*
 * Builds the catalogue of voice descriptions from the engine's voice list. For each distinct
 * engine voice it adds a description and, for a male or female voice, a variant of the other
 * gender. Each description gets an identifier, a locale and language code derived from the voice's
 * tag, and a demo sentence for that language. A second pass then gives every description a
 * nonzero, unique number hashed from its identifier. defaultVoiceIndex picks from the finished
 * list by locale.
 */
#include "VoiceCatalog.h"

#include <QHash>
#include <QSet>

namespace orvane::platform {

namespace {

// Keys are bare language codes, matched against the part of the locale before the first
// underscore.
const QHash<QString, QString> &demoTexts()
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("en"), QStringLiteral("Hello, this is my voice. I will read your text aloud.")},
        {QStringLiteral("de"), QStringLiteral("Hallo, das ist meine Stimme. Ich lese Ihnen Ihren Text vor.")},
        {QStringLiteral("fr"), QStringLiteral("Bonjour, voici ma voix. Je vais vous lire votre texte.")},
        {QStringLiteral("es"), QStringLiteral("Hola, esta es mi voz. Voy a leer tu texto en voz alta.")},
        {QStringLiteral("it"), QStringLiteral("Ciao, questa è la mia voce. Leggerò il tuo testo ad alta voce.")},
        {QStringLiteral("pt"), QStringLiteral("Olá, esta é a minha voz. Vou ler o seu texto em voz alta.")},
        {QStringLiteral("nl"), QStringLiteral("Hallo, dit is mijn stem. Ik lees je tekst hardop voor.")},
        {QStringLiteral("sv"), QStringLiteral("Hej, det här är min röst. Jag läser upp din text.")},
        {QStringLiteral("da"), QStringLiteral("Hej, dette er min stemme. Jeg læser din tekst højt.")},
        {QStringLiteral("nb"), QStringLiteral("Hei, dette er stemmen min. Jeg leser teksten din høyt.")},
        {QStringLiteral("fi"), QStringLiteral("Hei, tämä on minun ääneni. Luen tekstisi ääneen.")},
        {QStringLiteral("pl"), QStringLiteral("Cześć, to jest mój głos. Przeczytam twój tekst na głos.")},
        {QStringLiteral("cs"), QStringLiteral("Dobrý den, toto je můj hlas. Přečtu vám váš text nahlas.")},
        {QStringLiteral("ru"), QStringLiteral("Здравствуйте, это мой голос. Я прочитаю ваш текст вслух.")},
        {QStringLiteral("uk"), QStringLiteral("Привіт, це мій голос. Я прочитаю ваш текст уголос.")},
        {QStringLiteral("tr"), QStringLiteral("Merhaba, bu benim sesim. Metninizi yüksek sesle okuyacağım.")},
        {QStringLiteral("el"), QStringLiteral("Γεια σας, αυτή είναι η φωνή μου. Θα διαβάσω το κείμενό σας.")},
        {QStringLiteral("hu"), QStringLiteral("Helló, ez az én hangom. Felolvasom a szövegedet.")},
        {QStringLiteral("ro"), QStringLiteral("Bună, aceasta este vocea mea. Îți voi citi textul cu voce tare.")},
    };
    return texts;
}

// Only ASCII letters and digits qualify, and an empty part never does.
bool isAlpha(const QString &part) { return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isLetter() && c.unicode() < 128; }); }
bool isDigits(const QString &part) { return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }); }

SpeechVoiceDescription describe(const BackendVoice &voice, const QString &backendName, const QString &name,
                                int16_t gender, const QString &synthesizerName, uint32_t creator)
{
    SpeechVoiceDescription description;
    description.backendName = backendName;
    // For example "espeak-ng" and "gmw/en-US+f3" give "espeak-ng:gmw/en-US+f3", so a voice and its
    // variant get different identifiers and therefore different numbers.
    description.identifier = synthesizerName + QLatin1Char(':') + backendName;
    description.name = name;
    description.languageTag = voice.languageTag;
    description.localeIdentifier = VoiceCatalog::localeFromLanguageTag(voice.languageTag);
    // The language code is the locale up to its first underscore: "en_US" gives "en", and an empty
    // locale gives an empty code.
    description.languageCode = description.localeIdentifier.section(QLatin1Char('_'), 0, 0);
    description.gender = gender;
    description.age = voice.age;
    description.demoText = VoiceCatalog::demoTextForLanguage(description.languageCode);
    description.spec.creator = creator;
    return description;
}

} // namespace

uint32_t VoiceCatalog::voiceNumber(const QString &identifier)
{
    // These are the FNV-1a 32-bit offset basis and prime. The hash runs over the identifier's
    // UTF-8 bytes, so the same identifier always gives the same number.
    uint32_t hash = 2166136261u;
    for (const char byte : identifier.toUtf8()) {
        hash ^= uint8_t(byte);
        hash *= 16777619u;
    }
    return hash;
}

QString VoiceCatalog::localeFromLanguageTag(const QString &tag)
{
    const QStringList parts = tag.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // A tag whose first subtag is not purely ASCII letters gives an empty locale.
    if (parts.isEmpty() || !isAlpha(parts.first()))
        return {};
    QString locale = parts.first().toLower();
    qsizetype i = 1;
    // An optional four-letter script subtag comes next, in title case, followed by an optional
    // two-letter or three-digit region. "zh-hant-tw" gives "zh_Hant_TW", and any later subtags are
    // ignored.
    if (i < parts.size() && parts[i].size() == 4 && isAlpha(parts[i])) {
        locale += QLatin1Char('_') + parts[i].left(1).toUpper() + parts[i].mid(1).toLower();
        ++i;
    }
    if (i < parts.size() && ((parts[i].size() == 2 && isAlpha(parts[i])) || (parts[i].size() == 3 && isDigits(parts[i]))))
        locale += QLatin1Char('_') + parts[i].toUpper();
    return locale;
}

QString VoiceCatalog::demoTextForLanguage(const QString &languageCode)
{
    const QString text = demoTexts().value(languageCode);
    // Languages without a sentence of their own get a list of digits instead.
    return text.isEmpty() ? QStringLiteral("1, 2, 3, 4, 5.") : text;
}

std::vector<SpeechVoiceDescription> VoiceCatalog::build(const std::vector<BackendVoice> &voices,
                                                        const QString &synthesizerName, const QString &creatorCode)
{
    const uint32_t creator = fourCharCode(creatorCode);
    std::vector<SpeechVoiceDescription> out;
    QSet<QString> seen;
    for (const BackendVoice &voice : voices) {
        // Engine voices with an empty name, or a name already seen, are skipped, so each name
        // yields at most one voice and one variant.
        if (voice.name.isEmpty() || seen.contains(voice.name))
            continue;
        seen.insert(voice.name);
        out.push_back(describe(voice, voice.name, voice.displayName, voice.gender, synthesizerName, creator));
        // Voices of any other gender value get no variant.
        if (voice.gender == SpeechVoiceDescriptionMale) {
            out.push_back(describe(voice, voice.name + QLatin1String(FemaleVariant),
                                   voice.displayName + QStringLiteral(" Female"), SpeechVoiceDescriptionFemale,
                                   synthesizerName, creator));
        } else if (voice.gender == SpeechVoiceDescriptionFemale) {
            out.push_back(describe(voice, voice.name + QLatin1String(MaleVariant),
                                   voice.displayName + QStringLiteral(" Male"), SpeechVoiceDescriptionMale,
                                   synthesizerName, creator));
        }
    }
    // Numbers follow the identifiers; the rare clash moves the later voice on by one.
    QSet<uint32_t> used;
    // Numbers depend on list order: the earlier of two clashing identifiers keeps its hash, and
    // the later one counts upward past zero and past every number already taken.
    for (SpeechVoiceDescription &description : out) {
        uint32_t number = voiceNumber(description.identifier);
        while (number == 0 || used.contains(number))
            ++number;
        used.insert(number);
        description.spec.id = number;
    }
    return out;
}

int VoiceCatalog::defaultVoiceIndex(const std::vector<SpeechVoiceDescription> &voices, const QLocale &locale)
{
    if (voices.empty())
        return -1;
    const QString name = locale.name();
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    // The passes try the full locale name, then the bare language against languageCode, then
    // "en_US". Within a pass the first match wins, so a base voice beats its variant, which
    // follows it in the list.
    const QString candidates[] = {name, language, QStringLiteral("en_US")};
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < voices.size(); ++i) {
            const bool match = pass == 1 ? voices[i].languageCode == candidates[1]
                                         : voices[i].localeIdentifier == candidates[pass];
            // An empty candidate never matches, so voices with an empty locale are not chosen just
            // because the locale name or language is empty.
            if (match && !candidates[pass].isEmpty())
                return int(i);
        }
    }
    // When no pass matches, the first voice is used.
    return 0;
}

} // namespace orvane::platform
