#include "Cld2LanguageIdentifier.h"

#include "TextBoundaries.h"

#include <QByteArray>

#include <algorithm>

// The CLD2 header uses FILE without including <cstdio>.
#include <cstdio>
#include <cld2/public/compact_lang_det.h>

namespace orvane::platform {

namespace {

/// The stretch from the first word to the end of the last one; empty when there is no word.
Range wordSpan(const QString &text)
{
    Range first = NotFoundRange;
    TextBoundaries::enumerate(text, Range{0, static_cast<uint64_t>(text.size())}, TextUnit::Words,
                              TextDirection::Forward, [&first](const TextSegment &segment) {
                                  first = segment.range;
                                  return false;
                              });
    if (first.isNotFound())
        return Range{0, 0};
    Range last = first;
    TextBoundaries::enumerate(text, Range{0, static_cast<uint64_t>(text.size())}, TextUnit::Words,
                              TextDirection::Reverse, [&last](const TextSegment &segment) {
                                  last = segment.range;
                                  return false;
                              });
    return Range{first.location, last.end() - first.location};
}

/// `utf8` cut to at most `limit` bytes without splitting a character.
QByteArray headOfUtf8(QByteArray utf8, int limit)
{
    if (utf8.size() <= limit)
        return utf8;
    qsizetype cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(utf8.at(cut)) & 0xC0) == 0x80)
        --cut;
    utf8.truncate(cut);
    return utf8;
}

} // namespace

QList<IdentifiedLanguage> Cld2LanguageIdentifier::identify(const QString &text) const
{
    const Range words = wordSpan(text);
    if (words.length == 0)
        return {};

    // QString::toUtf8 replaces unpaired surrogates, so CLD2 always gets valid UTF-8.
    // Every UTF-16 unit takes at least one UTF-8 byte, so no more than the
    // examined size need be converted.
    const qsizetype units = static_cast<qsizetype>(std::min<uint64_t>(words.length, MaxBytesExamined));
    const QByteArray utf8 =
        headOfUtf8(text.mid(static_cast<qsizetype>(words.location), units).toUtf8(), MaxBytesExamined);
    CLD2::Language top3[3];
    int percent3[3];
    int textBytes = 0;
    bool reliable = false;
    const CLD2::Language language = CLD2::ExtDetectLanguageSummary(
        utf8.constData(), static_cast<int>(utf8.size()), true, top3, percent3, &textBytes, &reliable);

    QString code = undetermined();
    if (reliable && language != CLD2::UNKNOWN_LANGUAGE)
        code = codeForCld2Code(QString::fromLatin1(CLD2::LanguageCode(language)));
    return {IdentifiedLanguage{words, code}};
}

QString Cld2LanguageIdentifier::codeForCld2Code(const QString &cld2Code)
{
    if (cld2Code.isEmpty() || cld2Code == QLatin1String("un") || cld2Code == QLatin1String("xxx")
        || cld2Code.startsWith(QLatin1String("xx-")) || cld2Code.startsWith(QLatin1String("zz"))
        || cld2Code == QLatin1String("tlh"))
        return undetermined();
    // CLD2 keeps a few old or bare codes; these are their current forms.
    if (cld2Code == QLatin1String("iw"))
        return QStringLiteral("he");
    if (cld2Code == QLatin1String("jw"))
        return QStringLiteral("jv");
    if (cld2Code == QLatin1String("no"))
        return QStringLiteral("nb");
    if (cld2Code == QLatin1String("zh"))
        return QStringLiteral("zh-Hans");
    return cld2Code;
}

} // namespace orvane::platform
