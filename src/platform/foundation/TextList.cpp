/*
 * Builds list item markers from a format string in which "{token}" placeholders name a numbering
 * or bullet style, and archives a list as its format, options and starting number.
 * markerForItemNumber scans the format for brace pairs and hands each token to tokenMarker, which
 * calls romanNumeral and alphabetic for the letter-based styles. isOrdered only searches the
 * format for the braced numbering tokens.
 */
#include "TextList.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <cstdlib>

namespace orvane::platform {

namespace {

QString romanNumeral(int64_t n, bool upper)
{
    static const struct { int value; const char *text; } digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    // Roman numerals cover 1–3999; any other number, including 0 and negatives, falls back to
    // decimal.
    if (n <= 0 || n >= 4000)
        return QString::number(n);
    QString out;
    // Greedy subtraction over the table, largest value first: 1994 takes m, cm, xc and iv, giving
    // "mcmxciv".
    for (const auto &digit : digits) {
        while (n >= digit.value) {
            out += QLatin1String(digit.text);
            n -= digit.value;
        }
    }
    return upper ? out.toUpper() : out;
}

// a … z, aa, ab … (bijective base 26)
QString alphabetic(int64_t n, bool upper)
{
    if (n <= 0)
        return QString::number(n);
    QString out;
    while (n > 0) {
        // Decrementing before each digit makes the base bijective: 1 gives "a", 26 gives "z", 27
        // gives "aa". For 28, 27 % 26 = 1 gives "b", then 0 gives "a", so the result is "ab".
        --n;
        out.prepend(QChar(char16_t((upper ? u'A' : u'a') + n % 26)));
        n /= 26;
    }
    return out;
}

QString tokenMarker(const QString &token, int64_t n, bool *known)
{
    *known = true;
    if (token == u"decimal")
        return QString::number(n);
    if (token == u"octal")
        return QString::number(n, 8);
    if (token == u"lower-hexadecimal")
        return QString::number(n, 16);
    if (token == u"upper-hexadecimal")
        return QString::number(n, 16).toUpper();
    if (token == u"lower-roman" || token == u"upper-roman")
        return romanNumeral(n, token.startsWith(u"upper"));
    if (token == u"lower-alpha" || token == u"lower-latin")
        return alphabetic(n, false);
    if (token == u"upper-alpha" || token == u"upper-latin")
        return alphabetic(n, true);
    static const struct { const char16_t *name; char16_t mark; } bullets[] = {
        {u"disc", 0x2022}, {u"circle", 0x25E6}, {u"square", 0x25AA}, {u"hyphen", 0x2043},
        {u"diamond", 0x25C6}, {u"box", 0x25AB}, {u"check", 0x2713}};
    for (const auto &bullet : bullets) {
        if (token == QStringView(bullet.name))
            return QString(QChar(bullet.mark));
    }
    *known = false;
    return QString();
}

} // namespace

TextList::TextList(QString markerFormat, uint64_t options, int64_t startingItemNumber)
    : m_markerFormat(std::move(markerFormat)), m_options(options), m_startingItemNumber(startingItemNumber)
{
}

QString TextList::markerForItemNumber(int64_t itemNumber) const
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = m_markerFormat.size();
    while (i < n) {
        const qsizetype open = m_markerFormat.indexOf(u'{', i);
        const qsizetype close = open < 0 ? -1 : m_markerFormat.indexOf(u'}', open);
        // When there is no further '{', or a '{' has no later '}', the rest of the format is
        // copied unchanged.
        if (close < 0) {
            out += m_markerFormat.mid(i);
            break;
        }
        out += m_markerFormat.mid(i, open - i);
        bool known = false;
        const QString marker = tokenMarker(m_markerFormat.mid(open + 1, close - open - 1), itemNumber, &known);
        // Unknown tokens keep their braces: "({lower-roman})" for item 4 gives "(iv)", while
        // "{star}" stays "{star}".
        out += known ? marker : m_markerFormat.mid(open, close - open + 1);
        i = close + 1;
    }
    return out;
}

bool TextList::isOrdered() const
{
    static const char16_t *ordered[] = {u"{decimal}", u"{octal}", u"{lower-hexadecimal}",
                                        u"{upper-hexadecimal}", u"{lower-roman}", u"{upper-roman}",
                                        u"{lower-alpha}", u"{upper-alpha}", u"{lower-latin}",
                                        u"{upper-latin}"};
    for (const char16_t *token : ordered) {
        // A substring test on the braced token, so formats such as "{decimal}." or
        // "a{upper-roman}" both count as ordered.
        if (m_markerFormat.contains(QStringView(token)))
            return true;
    }
    return false;
}

QString TextList::className() const { return QStringLiteral("NSTextList"); }

void TextList::encodeWithCoder(KeyedArchiver &coder) const
{
    // A null format is written as an empty string because initWithCoder rejects a null one.
    coder.encodeString(m_markerFormat.isNull() ? QStringLiteral("") : m_markerFormat, QStringLiteral("NSMarkerFormat"));
    if (m_options != 0)
        coder.encodeInteger(qint64(m_options), QStringLiteral("NSOptions"));
    if (m_startingItemNumber != 1)
        coder.encodeInteger(m_startingItemNumber, QStringLiteral("NSStart"));
}

bool TextList::initWithCoder(KeyedUnarchiver &coder)
{
    const QString format = coder.decodeString(QStringLiteral("NSMarkerFormat"));
    if (format.isNull())
        return false;
    m_markerFormat = format;
    m_options = uint64_t(coder.decodeInteger(QStringLiteral("NSOptions")));
    // A missing NSStart means 1, the value the encoder leaves out.
    m_startingItemNumber = coder.containsValueForKey(QStringLiteral("NSStart"))
        ? coder.decodeInteger(QStringLiteral("NSStart")) : 1;
    return true;
}

} // namespace orvane::platform
