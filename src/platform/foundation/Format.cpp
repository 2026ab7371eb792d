#include "Format.h"

#include "IndexSet.h"

#include <QDateTime>
#include <QTimeZone>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <cmath>
#include <optional>
#include <string_view>

namespace orvane::platform {

namespace {

// Widths and precisions above this are cut: a mistaken "%999999999d" must not
// allocate without bound.
constexpr int MaxWidth = 1024;
// Nesting of collections in descriptions.
constexpr int MaxDepth = 32;

// Prints the shortest decimal form that reads back to the same value, so 0.1 gives "0.1". Called
// with a float, it gives the float's shortest form rather than the digits of its widened double.
template <typename T>
QString shortestNumber(T value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

/// Old-style property-list strings go bare when they hold only these characters.
bool isBareWord(const QString &text)
{
    // An empty string is never bare, so it is written as "" instead of vanishing from the output.
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '_' || u == '$' || u == '/' || u == ':' || u == '.' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

// Only the quote and the backslash are escaped: a"b becomes "a\"b", while spaces and newlines stay
// inside the quotes unchanged.
QString quotedIfNeeded(const QString &text)
{
    if (isBareWord(text))
        return text;
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

QString describe(const QVariant &value, int level);

/// An element inside a collection: strings quoted when needed.
QString describeElement(const QVariant &value, int level)
{
    // Strings are quoted only inside collections; describe shows a top-level string raw.
    if (value.metaType().id() == QMetaType::QString)
        return quotedIfNeeded(value.toString());
    return describe(value, level);
}

QString describeList(const QVariantList &list, int level)
{
    // Each level indents by four spaces, and the closing bracket uses the parent's indent. A list
    // of 1 and 2 at level 0 gives "(", "    1,", "    2", ")" on four lines.
    const QString inner(4 * (level + 1), QLatin1Char(' '));
    QString out = QStringLiteral("(\n");
    for (qsizetype i = 0; i < list.size(); ++i) {
        out += inner + describeElement(list.at(i), level + 1);
        out += i + 1 < list.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
    }
    return out + QString(4 * level, QLatin1Char(' ')) + QLatin1Char(')');
}

QString describeMap(const QVariantMap &map, int level)
{
    const QString inner(4 * (level + 1), QLatin1Char(' '));
    QString out = QStringLiteral("{\n");
    // QVariantMap iterates in key order, so the output is stable. Every entry ends with ";",
    // including the last.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out += inner + quotedIfNeeded(it.key()) + QStringLiteral(" = ")
            + describeElement(it.value(), level + 1) + QStringLiteral(";\n");
    return out + QString(4 * level, QLatin1Char(' ')) + QLatin1Char('}');
}

QString describeData(const QByteArray &data)
{
    // Only the first 32 bytes are hex-dumped. A 40-byte array shows 64 hex digits followed by
    // "...", while its length still reads 40.
    constexpr qsizetype Shown = 32;
    QString out = QStringLiteral("{length = %1, bytes = 0x").arg(data.size());
    out += QString::fromLatin1(data.left(Shown).toHex());
    if (data.size() > Shown)
        out += QStringLiteral("...");
    return out + QLatin1Char('}');
}

QString describe(const QVariant &value, int level)
{
    // Beyond MaxDepth, a value is cut to "...", which bounds the recursion on deeply nested input.
    if (level > MaxDepth)
        return QStringLiteral("...");
    if (!value.isValid())
        return QStringLiteral("(null)");
    const QMetaType type = value.metaType();
    // IndexSet and Range are tested before the switch because their metatype ids are assigned at
    // run time, not fixed QMetaType enumerators.
    if (type == QMetaType::fromType<IndexSet>())
        return value.value<IndexSet>().description();
    if (type == QMetaType::fromType<Range>())
        return FormatArg::rangeDescription(value.value<Range>());
    switch (type.id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
        return shortestNumber(value.toDouble());
    case QMetaType::Float:
        return shortestNumber(value.toFloat());
    case QMetaType::QString: {
        const QString text = value.toString();
        return text.isNull() ? QStringLiteral("(null)") : text;
    }
    case QMetaType::QByteArray:
        return describeData(value.toByteArray());
    case QMetaType::QDateTime:
        // Times are converted to UTC and carry a fixed " +0000" suffix, whatever zone they were
        // stored in.
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return describeList(value.toList(), level);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        // A QVariantHash goes through toMap, so its keys come out sorted.
        return describeMap(value.toMap(), level);
    default:
        break;
    }
    // Other types that convert to QString print that text. The rest show only their type name in
    // angle brackets.
    if (value.canConvert<QString>())
        return value.toString();
    return QLatin1Char('<') + QString::fromLatin1(type.name()) + QLatin1Char('>');
}

bool isNumericVariant(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

/// A double converted to integer bits without undefined behaviour.
uint64_t doubleToBits(double value)
{
    // NaN maps to 0, and values out of range clamp to the extreme patterns, where a direct cast
    // would be undefined. Negatives go through int64_t, so -1.0 yields all bits set, the same as a
    // negative integer under %x.
    if (std::isnan(value))
        return 0;
    if (value < 0) {
        if (value <= -9223372036854775808.0)
            return uint64_t(1) << 63;
        return static_cast<uint64_t>(static_cast<int64_t>(value));
    }
    if (value >= 18446744073709551615.0)
        return ~uint64_t(0);
    return static_cast<uint64_t>(value);
}

// One parsed conversion. Flags are kept as raw characters, width and precision are -1 when absent,
// and the length modifier and conversion letter are stored as written.
struct Spec {
    QByteArray flags;
    int width = -1;
    int precision = -1;
    QByteArray length;
    char16_t conversion = 0;
};

QString padded(const QString &text, const Spec &spec)
{
    // Pads with spaces only, on the left unless the '-' flag is set: width 5 on "ab" gives "
    // ab".
    if (spec.width <= text.size())
        return text;
    const QString fill(spec.width - text.size(), QLatin1Char(' '));
    return spec.flags.contains('-') ? text + fill : fill + text;
}

/// printf under the C locale, whatever the process locale is (Qt's application
/// object adopts the user's locale, which could turn decimal points into commas).
template <typename T>
QString cFormat(const QByteArray &format, T value)
{
    // The C locale is created once and reused. uselocale affects only the calling thread, and the
    // previous locale is put back afterwards. If newlocale failed, formatting runs under the
    // current locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const locale_t previous = cLocale ? uselocale(cLocale) : locale_t(nullptr);
    char buffer[128];
    int length = std::snprintf(buffer, sizeof buffer, format.constData(), value);
    QString out;
    // A result that fits in 128 bytes is used as is. Otherwise the length that snprintf returned
    // sizes a second buffer, and the call is repeated.
    if (length >= 0 && std::size_t(length) < sizeof buffer) {
        out = QString::fromLatin1(buffer, length);
    } else if (length > 0) {
        QByteArray big(length + 1, Qt::Uninitialized);
        length = std::snprintf(big.data(), big.size(), format.constData(), value);
        out = QString::fromLatin1(big.constData(), std::max(0, std::min<int>(length, big.size() - 1)));
    }
    if (previous)
        uselocale(previous);
    return out;
}

bool isOneOf(QChar c, std::string_view set)
{
    // Characters outside ASCII never match, since the set holds only ASCII.
    return c.unicode() != 0 && c.unicode() < 128 && set.find(char(c.unicode())) != std::string_view::npos;
}

/// Number of bits the length modifier gives an integer conversion.
int integerBits(const QByteArray &length)
{
    // No modifier means 32 bits, so "%d" of 4294967296 prints 0. "l", "ll", "q", "L", "z", "j" and
    // "t" all mean 64 bits.
    if (length == "hh")
        return 8;
    if (length == "h")
        return 16;
    if (length.isEmpty())
        return 32;
    return 64;
}

} // namespace

class Formatter {
public:
    // Gives the raw 64-bit pattern of any numeric argument, so integer, character and pointer
    // conversions accept doubles, pointers and numeric QVariants alike. Strings and other values
    // give none.
    static std::optional<uint64_t> bitsOf(const FormatArg &arg)
    {
        const auto &v = arg.m_value;
        if (const auto *i = std::get_if<int64_t>(&v))
            return static_cast<uint64_t>(*i);
        if (const auto *u = std::get_if<uint64_t>(&v))
            return *u;
        if (const auto *d = std::get_if<double>(&v))
            return doubleToBits(*d);
        if (const auto *p = std::get_if<const void *>(&v))
            return static_cast<uint64_t>(reinterpret_cast<quintptr>(*p));
        if (const auto *q = std::get_if<QVariant>(&v); q && isNumericVariant(*q)) {
            if (q->metaType().id() == QMetaType::Double || q->metaType().id() == QMetaType::Float)
                return doubleToBits(q->toDouble());
            if (q->metaType().id() == QMetaType::ULongLong || q->metaType().id() == QMetaType::ULong)
                return q->toULongLong();
            return static_cast<uint64_t>(q->toLongLong());
        }
        return std::nullopt;
    }

    static std::optional<double> doubleOf(const FormatArg &arg)
    {
        const auto &v = arg.m_value;
        if (const auto *i = std::get_if<int64_t>(&v))
            return static_cast<double>(*i);
        if (const auto *u = std::get_if<uint64_t>(&v))
            return static_cast<double>(*u);
        if (const auto *d = std::get_if<double>(&v))
            return *d;
        if (const auto *q = std::get_if<QVariant>(&v); q && isNumericVariant(*q))
            return q->toDouble();
        return std::nullopt;
    }

    static QString text(const FormatArg &arg)
    {
        if (const auto *s = std::get_if<QString>(&arg.m_value))
            return s->isNull() ? QStringLiteral("(null)") : *s;
        return arg.description();
    }

    // Narrows the bits to the modifier's width, then formats with "ll", so snprintf always
    // receives a 64-bit argument whatever modifier was written.
    static QString integer(const FormatArg &arg, const Spec &spec)
    {
        const std::optional<uint64_t> bits = bitsOf(arg);
        if (!bits)
            return padded(arg.description(), spec);
        const int width = integerBits(spec.length);
        uint64_t value = *bits;
        if (width < 64)
            value &= (uint64_t(1) << width) - 1;
        QByteArray format = '%' + spec.flags;
        if (spec.width >= 0)
            format += QByteArray::number(spec.width);
        if (spec.precision >= 0)
            format += '.' + QByteArray::number(spec.precision);
        format += "ll";
        format += char(spec.conversion);
        if (spec.conversion == 'd' || spec.conversion == 'i') {
            int64_t signedValue = static_cast<int64_t>(value);
            // This is sign extension: for "%hhd" of 255, the masked value keeps bit 7 set, so the
            // upper bits are filled and -1 is printed.
            if (width < 64 && (value >> (width - 1)) & 1)
                signedValue = static_cast<int64_t>(value | ~((uint64_t(1) << width) - 1));
            return cFormat(format, static_cast<long long>(signedValue));
        }
        return cFormat(format, static_cast<unsigned long long>(value));
    }

    static QString floating(const FormatArg &arg, const Spec &spec)
    {
        const std::optional<double> value = doubleOf(arg);
        if (!value)
            return padded(arg.description(), spec);
        // Length modifiers are dropped, and the value is always passed as a double, so "%Lf"
        // formats like "%f".
        QByteArray format = '%' + spec.flags;
        if (spec.width >= 0)
            format += QByteArray::number(spec.width);
        if (spec.precision >= 0)
            format += '.' + QByteArray::number(spec.precision);
        format += char(spec.conversion);
        return cFormat(format, *value);
    }

    static QString character(const FormatArg &arg, const Spec &spec)
    {
        const std::optional<uint64_t> bits = bitsOf(arg);
        if (!bits)
            return padded(text(arg), spec);
        // %C and %lc take 32 bits as a code point, while plain %c takes the low 8 bits, so 0x141
        // prints as "A".
        const bool wide = spec.conversion == 'C' || spec.length == "l";
        const uint64_t code = wide ? *bits & 0xFFFFFFFFu : *bits & 0xFFu;
        QString out;
        if (code != 0) {
            const char32_t c = static_cast<char32_t>(code);
            // Surrogates and values beyond the Unicode range become U+FFFD. Code 0 gives an empty
            // string, padded to the width.
            const bool valid = code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
            out = valid ? QString::fromUcs4(&c, 1) : QString(QChar(QChar::ReplacementCharacter));
        }
        return padded(out, spec);
    }

    static QString pointer(const FormatArg &arg, const Spec &spec)
    {
        const std::optional<uint64_t> bits = bitsOf(arg);
        if (!bits)
            return padded(arg.description(), spec);
        // Prints lowercase hex with a 0x prefix, so a null pointer comes out as "0x0", not
        // "(null)".
        return padded(QStringLiteral("0x") + QString::number(*bits, 16), spec);
    }

    static QString convert(const FormatArg &arg, const Spec &spec)
    {
        switch (spec.conversion) {
        case '@':
            return padded(arg.description(), spec);
        case 's':
        case 'S': {
            QString out = text(arg);
            // Precision cuts the text to that many UTF-16 units: "%.3s" of "hello" gives "hel".
            if (spec.precision >= 0)
                out.truncate(spec.precision);
            return padded(out, spec);
        }
        case 'c':
        case 'C':
            return character(arg, spec);
        case 'p':
            return pointer(arg, spec);
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            return integer(arg, spec);
        // Only f, F, e, E, g and G reach this branch, because format copies every other letter
        // through before calling convert.
        default:
            return floating(arg, spec);
        }
    }

    static QString format(const QString &format, const FormatArg *args, std::size_t count)
    {
        QString out;
        out.reserve(format.size());
        const qsizetype n = format.size();
        std::size_t nextArg = 0;
        qsizetype i = 0;
        while (i < n) {
            const QChar c = format.at(i);
            if (c != QLatin1Char('%')) {
                out += c;
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            Spec spec;
            std::size_t position = 0; // 1-based, 0 when not positional
            qsizetype k = j;
            std::size_t number = 0;
            while (k < n && format.at(k).unicode() >= '0' && format.at(k).unicode() <= '9') {
                // The running number is capped at 1000000 so a long run of digits cannot overflow.
                // The digits count as a position only when "$" follows, as in "%2$s", which takes
                // the second argument. Otherwise j stays put, and the same digits are read again
                // as the width.
                number = std::min<std::size_t>(number * 10 + (format.at(k).unicode() - '0'), 1000000);
                ++k;
            }
            if (k > j && k < n && format.at(k) == QLatin1Char('$') && number > 0) {
                position = number;
                j = k + 1;
            }
            // Flags are kept in the order written, repeats included, and passed to snprintf
            // verbatim.
            while (j < n && isOneOf(format.at(j), "-+ #0'")) {
                spec.flags += char(format.at(j).unicode());
                ++j;
            }
            auto readNumber = [&](int &target) {
                int value = 0;
                bool any = false;
                while (j < n && format.at(j).unicode() >= '0' && format.at(j).unicode() <= '9') {
                    // "%99999d" therefore pads to 1024 columns.
                    value = std::min(value * 10 + (format.at(j).unicode() - '0'), MaxWidth);
                    any = true;
                    ++j;
                }
                if (any)
                    target = value;
                return any;
            };
            readNumber(spec.width);
            if (j < n && format.at(j) == QLatin1Char('.')) {
                ++j;
                // A bare "." means precision 0, as in printf, so "%.f" prints no decimals.
                spec.precision = 0;
                readNumber(spec.precision);
            }
            // Two-letter modifiers come before their one-letter prefixes, so "hh" and "ll" are not
            // read as "h" and "l".
            for (const char *modifier : {"hh", "h", "ll", "l", "q", "L", "z", "j", "t"}) {
                const QLatin1String m(modifier);
                if (format.mid(j, m.size()) == m) {
                    spec.length = modifier;
                    j += m.size();
                    break;
                }
            }
            if (j >= n) {
                out += format.mid(i); // a conversion cut off at the end stays as text
                break;
            }
            spec.conversion = format.at(j).unicode();
            // An unknown conversion letter is copied out with its whole spec: "%5y" stays "%5y"
            // and uses no argument.
            if (!isOneOf(format.at(j), "@dioxXuscCSpfFeEgG%")) {
                out += format.mid(i, j - i + 1);
                i = j + 1;
                continue;
            }
            i = j + 1;
            // A "%" conversion emits a single percent sign and uses no argument, even when flags
            // or a width precede it.
            if (spec.conversion == '%') {
                out += QLatin1Char('%');
                continue;
            }
            // Positional and sequential references may be mixed, and a positional one does not
            // advance nextArg. An index past the last argument outputs nothing for that
            // conversion.
            const std::size_t index = position > 0 ? position - 1 : nextArg++;
            if (index < count)
                out += convert(args[index], spec);
        }
        return out;
    }
};

// An IndexSet is stored as a QVariant so that description() and describe can render it.
FormatArg::FormatArg(const IndexSet &value)
    : m_value(std::in_place_type<QVariant>, QVariant::fromValue(value))
{
}

QString FormatArg::rangeDescription(Range range)
{
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

QString FormatArg::description() const
{
    if (std::holds_alternative<std::monostate>(m_value))
        return {};
    if (const auto *i = std::get_if<int64_t>(&m_value))
        return QString::number(*i);
    if (const auto *u = std::get_if<uint64_t>(&m_value))
        return QString::number(*u);
    // m_isFloat makes a value that was passed as a float print with the float's shortest digits,
    // so 0.1f prints as "0.1".
    if (const auto *d = std::get_if<double>(&m_value))
        return m_isFloat ? shortestNumber(static_cast<float>(*d)) : shortestNumber(*d);
    if (const auto *s = std::get_if<QString>(&m_value))
        return s->isNull() ? QStringLiteral("(null)") : *s;
    if (const auto *p = std::get_if<const void *>(&m_value))
        return *p ? QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(*p), 16)
                  : QStringLiteral("(null)");
    // Every other alternative was handled above, which leaves the QVariant for describe to render.
    return describe(std::get<QVariant>(m_value), 0);
}

// Both overloads pass a contiguous array with its count to the same formatter.
QString formatString(const QString &format, std::initializer_list<FormatArg> args)
{
    return Formatter::format(format, args.begin(), args.size());
}

QString formatString(const QString &format, const std::vector<FormatArg> &args)
{
    return Formatter::format(format, args.data(), args.size());
}

QString variantDescription(const QVariant &value)
{
    return describe(value, 0);
}

} // namespace orvane::platform
