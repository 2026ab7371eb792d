/*
 * Checks formatString, which fills a printf-style format from a vector of FormatArg values, with
 * %@ printing a value's description. Table rows cover integer, float, hex, char and string
 * conversions, positional arguments, and width and precision. They also cover degraded input:
 * missing arguments print nothing, unknown conversions stay as written, and huge widths are
 * bounded. Other tests pin the C numeric locale, the layout of collection, data, date and
 * index-set descriptions, and a depth cut for deeply nested lists.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Format.h"
#include "platform/foundation/IndexSet.h"

#include <QDateTime>
#include <QTimeZone>

#include <clocale>

using namespace orvane::platform;

TEST(Format, conversions)
{
    struct Row {
        const char *name;
        QString format;
        std::vector<FormatArg> args;
        QString expected;
    };
    // Each row holds a format, its arguments in order and the exact text expected. For example, %d
    // keeps the low 32 bits, so 0x100000005 prints 5. %hhd of 255 prints -1, 2.9 under %d prints
    // 2, and a width of 999999999 gives a field of 1024 characters.
    const Row rows[] = {
        {"nominal: object descriptions", "Class = '%@', id = '%@'", {QStringLiteral("RateTag"), QStringLiteral("A-1")},
         "Class = 'RateTag', id = 'A-1'"},
        {"nominal: numbers through %@", "%@ %@ %@ %@", {42, 1.5, 0.1f, true}, "42 1.5 0.1 1"},
        {"nominal: null string", "LanguageCode = %@", {QString()}, "LanguageCode = (null)"},
        {"nominal: empty string is not null", "[%@]", {QString("")}, "[]"},
        {"nominal: integers", "%d %i %u %ld %lu %lld %llu", {-5, 7, 8u, -9L, 10ul, -11LL, 12ull},
         "-5 7 8 -9 10 -11 12"},
        {"nominal: floats", "%f|%.1f|%4.2f|%g|%e", {1.5, 2.25, 3.14159, 0.0001, 1500.0},
         "1.500000|2.2|3.14|0.0001|1.500000e+03"},
        {"nominal: hex and chars", "%x %X %02X %08x %c%c %s %%", {255, 255, 10, 48879, 'O', 'K', "utf-8 ü"},
         "ff FF 0A 0000beef OK utf-8 ü %"},
        {"nominal: positions", "%2$@ before %1$@", {QStringLiteral("one"), QStringLiteral("two")}, "two before one"},
        {"nominal: width and left alignment", "[%5d][%-5d][%5@][%.2s]", {42, 42, QStringLiteral("ab"), "xyz"},
         "[   42][42   ][   ab][xy]"},
        {"nominal: range", "Range - %@", {Range{5, 3}}, "Range - {5, 3}"},
        {"edge: plain %d truncates to 32 bits like printf", "%d %u %hhd %lu", {int64_t(0x100000005), -1, 255, -1},
         "5 4294967295 -1 18446744073709551615"},
        {"edge: number mismatch is converted", "%d %f", {2.9, 3}, "2 3.000000"},
        {"edge: text given to %d prints its description", "%d", {QStringLiteral("x")}, "x"},
        {"robustness: missing arguments print nothing", "a%@b%dc%3$@d", {}, "abcd"},
        {"robustness: unknown conversion is kept", "%y %k 100%", {1}, "%y %k 100%"},
        {"robustness: huge width is bounded", "%999999999d", {1}, QString(1023, QLatin1Char(' ')) + "1"},
        {"robustness: nan and infinity", "%f %ld %ld", {std::nan(""), -std::numeric_limits<double>::infinity(), std::nan("")},
         "nan -9223372036854775808 0"},
        {"nominal: enumerations print their value", "%@ %lu", {Qt::AlignRight, Qt::DirectConnection}, "2 1"},
        {"nominal: pointers", "%p %p", {nullptr, reinterpret_cast<const void *>(0x1234)}, "0x0 0x1234"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatString(row.format, row.args), row.expected);
    }
}

TEST(Format, usesTheCLocaleWhateverTheProcessLocale)
{
    // A German numeric locale would print "1,5"; the formatter must not.
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // The locale name is copied before switching, because the string setlocale returns may be
    // overwritten by the next call.
    const std::string saved = previous ? previous : "C";
    // If the German locale is not installed, the switch fails and the check runs under the current
    // locale; the old locale is restored only when the switch happened.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // %'d asks for thousands grouping, which the C locale does not have, so 1234567 prints
    // ungrouped.
    EXPECT_EQ(formatString(QStringLiteral("[[rate %f]] %.1f %'d"), {1.5, 2.0, 1234567}),
              QStringLiteral("[[rate 1.500000]] 2.0 1234567"));
    if (switched)
        std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Format, collectionDescriptions)
{
    QVariantMap inner{{QStringLiteral("rate"), 180}, {QStringLiteral("name"), QStringLiteral("two words")}};
    QVariantList list{QStringLiteral("en"), inner, QVariantList{}};
    // Lists print as parentheses with one element per line, indented four spaces per level. Maps
    // print as braces with sorted "key = value;" entries, and a string containing a space is
    // quoted.
    EXPECT_EQ(formatString(QStringLiteral("%@"), {list}),
              QStringLiteral("(\n    en,\n    {\n        name = \"two words\";\n        rate = 180;\n    },\n    (\n    )\n)"));
    // Bytes print with their length and hex form: "hi" is 0x68 0x69.
    EXPECT_EQ(formatString(QStringLiteral("%@"), {QByteArray("hi")}), QStringLiteral("{length = 2, bytes = 0x6869}"));
    EXPECT_EQ(formatString(QStringLiteral("%@"), {QVariant()}), QStringLiteral("(null)"));
    const QDateTime date(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    // A UTC date prints as date, time and a +0000 offset.
    EXPECT_EQ(formatString(QStringLiteral("Date: %@"), {QVariant(date)}), QStringLiteral("Date: 2026-01-02 03:04:05 +0000"));
    // Indexes 1, 2 and 5 form two ranges, which print as 1-2 and 5.
    EXPECT_EQ(formatString(QStringLiteral("%@"), {IndexSet{1, 2, 5}}),
              QStringLiteral("[number of indexes: 3 (in 2 ranges), indexes: (1-2 5)]"));
}

TEST(Format, deeplyNestedCollectionsAreCut)
{
    // Together with the start value this makes 201 levels of lists; the output must show "..."
    // where depth is cut and stay under 200000 characters.
    QVariant nested = QVariantList{};
    for (int i = 0; i < 200; ++i)
        nested = QVariantList{nested};
    const QString text = formatString(QStringLiteral("%@"), {nested});
    EXPECT_TRUE(text.contains(QStringLiteral("...")));
    EXPECT_LT(text.size(), 200000);
}
