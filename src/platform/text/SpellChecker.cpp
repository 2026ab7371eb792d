/*
 * Finds Hunspell dictionary pairs in the given folders at construction, then loads each one on
 * first use and keeps it for the checker's lifetime. A language resolves to a dictionary name, and
 * that name resolves to a loaded Dictionary under the checker's lock. Each word is converted to
 * the dictionary's encoding and checked under that dictionary's own lock. checkSpelling walks
 * words through TextBoundaries and stops at the first one the dictionary rejects.
 */
#include "SpellChecker.h"

#include "TextBoundaries.h"

#include <hunspell/hunspell.hxx>
#include <unicode/ucnv.h>

#include <QDir>
#include <QFileInfo>

namespace orvane::platform {

struct SpellChecker::Dictionary {
    std::unique_ptr<Hunspell> hunspell;
    QByteArray encoding;
    QMutex mutex;

    // The word in the dictionary's encoding; empty when it cannot be written in it.
    std::string encode(const QString &word) const
    {
        // The encoding is compared upper-cased, because it is stored upper-cased when the
        // dictionary is loaded.
        if (encoding == "UTF-8" || encoding == "UTF8")
            return word.toStdString();
        UErrorCode status = U_ZERO_ERROR;
        UConverter *converter = ucnv_open(encoding.constData(), &status);
        // An encoding ICU cannot open falls back to UTF-8 bytes.
        if (U_FAILURE(status))
            return word.toStdString();
        // The stop callback makes an unmappable character fail the conversion instead of being
        // replaced by a substitute.
        ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        // Allows four bytes per UTF-16 unit plus slack, and is resized to the real length below.
        std::string out(size_t(word.size()) * 4 + 4, '\0');
        const int32_t n = ucnv_fromUChars(converter, out.data(), int32_t(out.size()),
                                          reinterpret_cast<const UChar *>(word.utf16()), int32_t(word.size()), &status);
        ucnv_close(converter);
        if (U_FAILURE(status))
            return {};
        out.resize(size_t(n));
        return out;
    }

    bool spell(const QString &word)
    {
        QString normalized = word;
        normalized.replace(QChar(0x2019), u'\''); // typographic apostrophe
        const std::string encoded = encode(normalized);
        // A word that cannot be encoded counts as misspelled.
        if (encoded.empty())
            return false;
        // Calls into one Hunspell object are serialized; different dictionaries can be checked at
        // the same time.
        QMutexLocker lock(&mutex);
        return hunspell->spell(encoded);
    }
};

QStringList SpellChecker::defaultDirectories()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

SpellChecker &SpellChecker::shared()
{
    static SpellChecker checker;
    return checker;
}

SpellChecker::SpellChecker(QStringList directories) : m_directories(std::move(directories))
{
    for (const QString &directory : m_directories) {
        const QFileInfoList files = QDir(directory).entryInfoList({QStringLiteral("*.dic")}, QDir::Files);
        for (const QFileInfo &dic : files) {
            const QString name = dic.completeBaseName();
            const QString base = dic.absolutePath() + u'/' + name;
            // For a duplicate name the first folder wins; a .dic without a matching .aff is
            // ignored.
            if (!m_paths.contains(name) && QFileInfo::exists(base + QStringLiteral(".aff"))) {
                m_paths.insert(name, base);
                m_languages.append(name);
            }
        }
    }
    m_languages.sort();
}

SpellChecker::~SpellChecker() = default;

QString SpellChecker::dictionaryFor(const QString &language) const
{
    if (language.isEmpty())
        return {};
    // "en-US" becomes "en_US". The exact lookup is case-sensitive and the prefix match is not.
    // Because m_languages is sorted, "en" picks "en_AU" over "en_US" when both exist.
    const QString wanted = QString(language).replace(u'-', u'_');
    if (m_paths.contains(wanted))
        return wanted;
    for (const QString &name : m_languages)
        if (name.startsWith(wanted + u'_', Qt::CaseInsensitive))
            return name;
    return {};
}

SpellChecker::Dictionary *SpellChecker::dictionary(const QString &language) const
{
    const QString name = dictionaryFor(language);
    if (name.isEmpty())
        return nullptr;
    QMutexLocker lock(&m_mutex);
    // Loaded dictionaries stay in m_loaded until the checker is destroyed, which keeps the
    // returned raw pointer valid that long.
    if (auto it = m_loaded.constFind(name); it != m_loaded.constEnd())
        return it->get();
    const QByteArray base = QFile::encodeName(m_paths.value(name));
    auto dictionary = std::make_shared<Dictionary>();
    dictionary->hunspell = std::make_unique<Hunspell>((base + ".aff").constData(), (base + ".dic").constData());
    dictionary->encoding = QByteArray::fromStdString(dictionary->hunspell->get_dict_encoding()).toUpper();
    m_loaded.insert(name, dictionary);
    return dictionary.get();
}

bool SpellChecker::isCorrectlySpelled(const QString &word, const QString &language) const
{
    Dictionary *d = dictionary(language);
    return d && d->spell(word);
}

Range SpellChecker::checkSpelling(const QString &text, uint64_t start, const QString &language, bool wrap,
                                  int64_t *wordCount) const
{
    if (wordCount)
        *wordCount = 0;
    Dictionary *d = dictionary(language);
    const uint64_t length = uint64_t(text.size());
    // A start equal to the length is allowed; it searches an empty range and can still wrap.
    if (!d || start > length)
        return NotFoundRange;
    Range found = NotFoundRange;
    auto search = [&](Range range) {
        TextBoundaries::enumerate(text, range, TextUnit::Words, TextDirection::Forward, [&](const TextSegment &segment) {
            const QString word = text.mid(qsizetype(segment.range.location), qsizetype(segment.range.length));
            // Words that contain a digit are neither checked nor counted.
            if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); }))
                return true;
            // The count runs across both passes and includes the misspelled word that ends the
            // search.
            if (wordCount)
                ++*wordCount;
            if (!d->spell(word)) {
                found = segment.range;
                return false;
            }
            return true;
        });
    };
    search(Range{start, length - start});
    // The second pass sees only the text before `start`, so a word running across `start` is
    // checked as the piece before it.
    if (found.location == NotFound && wrap && start > 0)
        search(Range{0, start});
    return found;
}

} // namespace orvane::platform
