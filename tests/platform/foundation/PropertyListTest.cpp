/*
 * Exercises PropertyList as a value type that is written to and read from an XML and a binary
 * encoding. The tests cover round trips of every kind of value, integers on both sides of the
 * signed range, dates across the years 1 to 9999, and refusal of values and inputs the encodings
 * cannot hold. They also cover the XML variants other writers emit, reading and writing files, and
 * agreement with Python's plistlib. Helpers build a sample dictionary, binary files assembled byte
 * by byte, and deeply nested XML; the PrintTo overload lets GoogleTest print failing values in
 * their XML form.
 */
#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"

#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

namespace orvane::platform {
// Failures show the XML form of the values compared.
void PrintTo(const PropertyList &value, std::ostream *out)
{
    *out << value.toXml().value_or("(not writable)").toStdString();
}
} // namespace orvane::platform

using namespace orvane::platform;
using Format = PropertyList::Format;

namespace {

// The XML form keeps dates in whole seconds, so the sample has no fraction.
PropertyList sample()
{
    // 1700000000000 ms is exactly 1700000000 s, so nothing is lost when the XML form drops
    // fractions, and the sample compares equal after either round trip.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
    // One dictionary holds each kind of value, including the smallest qint64, a null QString that
    // must read back as an empty one, bytes outside ASCII, and empty nested containers.
    return PropertyList::fromDictionary({
        {"bool", PropertyList::fromBool(true)},
        {"negative", PropertyList::fromInteger(-5)},
        {"big", PropertyList::fromInteger(std::numeric_limits<qint64>::min())},
        {"real", PropertyList::fromReal(0.1)},
        {"text", PropertyList::fromString(QStringLiteral("grüße \u2603 <&>"))},
        {"empty", PropertyList::fromString(QString())},
        {"data", PropertyList::fromData(QByteArray("\0\1\2\xff", 4))},
        {"date", PropertyList::fromDate(date)},
        {"uid", PropertyList::fromUid(7)},
        {"array", PropertyList::fromArray({PropertyList::fromInteger(1), PropertyList::fromArray({}),
                                           PropertyList::fromDictionary({})})},
    });
}

// Binary file of `count` objects where each array holds two references to the next:
// expanded, it is a tree of 2^count nodes.
QByteArray doublingBinary(int count)
{
    // Objects follow the eight-byte magic directly. Object i is a two-element array whose two
    // references both point at object i + 1, and the last object is the integer.
    QByteArray b("bplist00");
    QList<int> offsets;
    for (int i = 0; i < count; ++i) {
        // Each offset is recorded before its object is appended, so the table points at the
        // object's first byte.
        offsets.append(b.size());
        // References are single bytes and the count is stored in one trailer byte, so count must
        // stay below 256.
        if (i == count - 1) {
            b.append(char(0x10)).append(char(1)); // the integer 1
        } else {
            b.append(char(0xA2)).append(char(i + 1)).append(char(i + 1));
        }
    }
    // The offset table starts where the objects end, and each entry is two bytes with the high
    // byte first, matching the offset size of 2 set in the trailer.
    const int table = b.size();
    for (int offset : offsets)
        b.append(char(offset >> 8)).append(char(offset & 0xff));
    // The 32-byte trailer is zero apart from the fields set here. The object count goes in the
    // last byte of its eight-byte field and the table position in the last two bytes, so the table
    // must start below 65536.
    QByteArray trailer(32, '\0');
    trailer[6] = 2; // offset size
    trailer[7] = 1; // reference size
    trailer[15] = char(count);
    trailer[30] = char(table >> 8);
    trailer[31] = char(table & 0xff);
    return b + trailer;
}

// Builds depth nested empty arrays inside one plist element; for example, depth 2 gives
// <array><array></array></array>.
QByteArray nestedXml(int depth)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + QByteArray("<array>").repeated(depth)
        + QByteArray("</array>").repeated(depth) + "</plist>";
}

} // namespace

TEST(PropertyList, roundTripsEveryTypeInBothFormats)
{
    const PropertyList value = sample();
    for (Format format : {Format::Xml, Format::Binary}) {
        SCOPED_TRACE(format == Format::Xml ? "xml" : "binary");
        const auto bytes = value.toBytes(format);
        ASSERT_TRUE(bytes);
        // detected starts at the other format, so the check below proves fromBytes actually stores
        // the format it found.
        Format detected = format == Format::Xml ? Format::Binary : Format::Xml;
        const auto read = PropertyList::fromBytes(*bytes, &detected);
        ASSERT_TRUE(read);
        EXPECT_EQ(detected, format);
        EXPECT_EQ(*read, value);
        // Beyond whole-value equality, these confirm that the sign survives and that the null
        // QString in the sample reads back as an empty string.
        EXPECT_EQ(read->value("negative").toInteger(), -5);
        EXPECT_EQ(read->value("empty").toString(), QString(""));
    }
    // The binary form keeps fractions of a second.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(-123456789, QTimeZone::utc());
    // -123456789 ms is -123456.789 s: a time before 1970 with a fraction, so the binary form must
    // keep milliseconds for negative times too.
    const auto read = PropertyList::fromBytes(*PropertyList::fromDate(date).toBinary());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toDate(), date);
}

TEST(PropertyList, integersKeepTheirValueOnBothSidesOfTheSignedRange)
{
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr quint64 umax = std::numeric_limits<quint64>::max();
    // number is the double each value must convert to. Doubles near 2^63 are 2048 apart, so the
    // literals for 2^63 - 1, 2^63 and 2^63 + 5 all round to 9223372036854775808.0, and 2^64 - 1
    // rounds to 18446744073709551616.0.
    struct Row { const char *name; PropertyList value; double number; };
    const Row rows[] = {
        {"nominal: smallest signed", PropertyList::fromInteger(min), -9223372036854775808.0},
        {"nominal: minus one", PropertyList::fromInteger(-1), -1},
        {"nominal: largest signed", PropertyList::fromInteger(max), 9223372036854775807.0},
        {"nominal: 2^63", PropertyList::fromUnsigned(quint64(1) << 63), 9223372036854775808.0},
        {"nominal: 2^63 + 5", PropertyList::fromUnsigned((quint64(1) << 63) + 5), 9223372036854775813.0},
        {"nominal: 2^64 - 1", PropertyList::fromUnsigned(umax), 18446744073709551615.0},
    };
    for (const Row &row : rows) {
        for (Format format : {Format::Xml, Format::Binary}) {
            SCOPED_TRACE(std::string(row.name) + (format == Format::Xml ? " xml" : " binary"));
            // fromBytes is called without a format, so it detects each one itself.
            const auto read = PropertyList::fromBytes(*row.value.toBytes(format));
            ASSERT_TRUE(read);
            EXPECT_EQ(*read, row.value);
            // toUnsigned is compared too, because the rounded double alone cannot tell 2^63 from
            // 2^63 + 5.
            EXPECT_EQ(read->toUnsigned(), row.value.toUnsigned());
            EXPECT_EQ(read->toNumber(), row.number);
            EXPECT_EQ(read->toVariant().toDouble(), row.number);
        }
    }
    // 2^64 - 1 is not -1, nor is 5 made unsigned another number than 5.
    EXPECT_NE(PropertyList::fromUnsigned(umax), PropertyList::fromInteger(-1));
    // Equality goes by value, so an unsigned 5 equals a signed 5, while the all-ones bits of 2^64
    // - 1 and -1 stay distinct.
    EXPECT_EQ(PropertyList::fromUnsigned(5), PropertyList::fromInteger(5));
    // The largest 64-bit unsigned, written in decimal, is read as an unsigned value rather than
    // refused as past the qint64 range.
    EXPECT_TRUE(PropertyList::fromBytes("<plist><integer>18446744073709551615</integer></plist>")->isUnsigned());
    // The XML reader also accepts a 0x hex prefix and trims white space around the digits.
    EXPECT_EQ(*PropertyList::fromBytes("<plist><integer>0x10</integer></plist>"), PropertyList::fromInteger(16));
    EXPECT_EQ(*PropertyList::fromBytes("<plist><integer> -42 </integer></plist>"), PropertyList::fromInteger(-42));
    // 18446744073709551616 is 2^64 and -9223372036854775809 is one below the qint64 minimum;
    // these, trailing letters and an empty element must all be refused.
    for (const char *beyond : {"18446744073709551616", "-9223372036854775809", "12abc", ""}) {
        SCOPED_TRACE(beyond);
        EXPECT_FALSE(PropertyList::fromBytes(QByteArray("<plist><integer>") + beyond + "</integer></plist>"));
    }
    // The 16-byte binary form, also for a negative number sign-extended.
    const auto wide = [](const char *hex) {
        // A one-object binary file: the magic followed by the object bytes given in hex.
        const QByteArray objects = "bplist00" + QByteArray::fromHex(hex);
        QByteArray trailer(32, '\0');
        // Trailer fields: offset size 1, reference size 1, one object, and the offset table at
        // objects.size(), right after the object; with 8 magic bytes and 17 object bytes that is
        // 25.
        trailer[6] = 1, trailer[7] = 1, trailer[15] = 1, trailer[31] = char(objects.size());
        // The one-byte offset table holds 8, the object's position just past the magic.
        return PropertyList::fromBytes(objects + QByteArray(1, 8) + trailer);
    };
    EXPECT_EQ(*wide("1400000000000000000000000000000005"), PropertyList::fromInteger(5));
    EXPECT_EQ(*wide("14ffffffffffffffffffffffffffffffff"), PropertyList::fromInteger(-1));
    EXPECT_FALSE(wide("1400000000000000010000000000000000")); // 2^64: more than a value holds
}

TEST(PropertyList, datesOfTheYears1To9999ReadAndWriteExactly)
{
    const auto utc = [](int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, mi, s), QTimeZone::utc());
    };
    // Around both ends of 32-bit seconds since 2001, and far beyond them.
    const QDateTime dates[] = {
        utc(1, 1, 1),      utc(1601, 1, 1),   utc(1700, 3, 1, 12, 30, 15), utc(1900, 2, 28, 23, 59, 59),
        utc(1932, 12, 13, 20, 45, 51),        utc(1932, 12, 13, 20, 45, 52), utc(1999, 6, 15, 8, 0, 1),
        utc(2001, 1, 1),   utc(2069, 1, 19, 3, 14, 8), utc(2500, 7, 4),       utc(9999, 12, 31, 23, 59, 59),
    };
    for (const QDateTime &date : dates) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        for (Format format : {Format::Xml, Format::Binary}) {
            const auto bytes = PropertyList::fromDate(date).toBytes(format);
            ASSERT_TRUE(bytes);
            // A date in whole seconds must come back exactly in both formats.
            EXPECT_EQ(PropertyList::fromBytes(*bytes)->toDate(), date);
        }
        // The binary form keeps milliseconds; the XML form floors them to the second.
        const QDateTime precise = date.addMSecs(date.date().year() < 9999 ? 789 : -211);
        EXPECT_EQ(PropertyList::fromBytes(*PropertyList::fromDate(precise).toBinary())->toDate(), precise);
        // Floors to the second before 1970 too. C++ % keeps the sign, so for a negative count
        // ending in .789, x % 1000 is -211 and (-211 + 1000) % 1000 gives the 789 to subtract; for
        // positive counts, the second % removes the added 1000.
        const QDateTime floored = precise.addMSecs(-((precise.toMSecsSinceEpoch() % 1000 + 1000) % 1000));
        EXPECT_EQ(PropertyList::fromBytes(*PropertyList::fromDate(precise).toXml())->toDate(), floored);
    }
    // The shortened forms other writers may use, and dates that do not exist.
    EXPECT_EQ(PropertyList::fromBytes("<plist><date>1850-04Z</date></plist>")->toDate(), utc(1850, 4, 1));
    EXPECT_EQ(PropertyList::fromBytes("<plist><date>1850-04-02T07Z</date></plist>")->toDate(), utc(1850, 4, 2, 7));
    // Refused: a day past the month's end, hour 24, no Z suffix, a three-digit year, a one-digit
    // month, year 0, and a word that is no date.
    for (const char *bad : {"1850-02-30T00:00:00Z", "1850-01-01T24:00:00Z", "1850-01-01T00:00:00", "850-01-01Z",
                            "1850-1-01Z", "0000-01-01T00:00:00Z", "soon"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PropertyList::fromBytes(QByteArray("<plist><date>") + bad + "</date></plist>"));
    }
}

TEST(PropertyList, refusesValuesTheFilesCannotHold)
{
    // Each row must fail in both formats: a none value alone or inside an array, a NUL in a string
    // or in a key, and a date millions of years away.
    const PropertyList rows[] = {
        PropertyList(),
        PropertyList::fromArray({PropertyList()}),
        PropertyList::fromString(QString(QChar(0))),
        PropertyList::fromDictionary({{QString("a") + QChar(0), PropertyList::fromBool(true)}}),
        // About six million years away.
        PropertyList::fromDate(QDateTime::fromMSecsSinceEpoch(200'000'000'000'000'000, QTimeZone::utc())),
    };
    for (const PropertyList &row : rows) {
        Error error;
        // Only the binary call is given an Error, so only it is checked for having been filled in.
        EXPECT_FALSE(row.toBytes(Format::Binary, &error));
        EXPECT_FALSE(error.isNull());
        EXPECT_FALSE(row.toBytes(Format::Xml));
    }
    // The XML form writes four-digit years only; the binary form holds more.
    const PropertyList later = PropertyList::fromDate(QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc()));
    Error error;
    EXPECT_FALSE(later.toBytes(Format::Xml, &error));
    EXPECT_TRUE(error.toString().contains("date")) << error.toString().toStdString();
    EXPECT_EQ(PropertyList::fromBytes(*later.toBinary()), later);
}

// A key neither form can hold (a lone surrogate) is written as U+FFFD, which
// sorts elsewhere among the keys: both forms write the keys in the order they
// have when read back, so a second writing gives the same bytes; keys that become
// one are written once.
TEST(PropertyList, keysAreWrittenInTheOrderTheyReadBack)
{
    // The two surrogate keys differ, but both become U+FFFD followed by x, so five keys read back
    // from six. The array under s holds two lone surrogates that likewise become the same string.
    const PropertyList value = PropertyList::fromDictionary({
        {QStringLiteral("b"), PropertyList::fromInteger(1)},
        {QString(QChar(0xD834)) + QStringLiteral("x"), PropertyList::fromInteger(2)},
        {QString(QChar(0xDC00)) + QStringLiteral("x"), PropertyList::fromInteger(3)},
        {QStringLiteral("\uFFFEy"), PropertyList::fromInteger(4)},
        // A leading U+FEFF is a character of the value, not a byte-order mark.
        {QStringLiteral("\uFEFFz"), PropertyList::fromString(QStringLiteral("\uFEFF\uFFFB"))},
        // Two strings that become one: written as one object, as they read back.
        {QStringLiteral("s"), PropertyList::fromArray({PropertyList::fromString(QString(QChar(0xD800))),
                                                       PropertyList::fromString(QString(QChar(0xDFFF)))})},
    });
    for (const Format format : {Format::Binary, Format::Xml}) {
        const auto first = value.toBytes(format);
        ASSERT_TRUE(first);
        const auto read = PropertyList::fromBytes(*first);
        ASSERT_TRUE(read);
        // The expected order goes by UTF-16 code unit: b and s, then U+FEFF, U+FFFD and U+FFFE.
        EXPECT_EQ(read->toDictionary().keys(),
                  (QStringList{QStringLiteral("b"), QStringLiteral("s"), QStringLiteral("\uFEFFz"),
                               QStringLiteral("\uFFFDx"), QStringLiteral("\uFFFEy")}));
        // The leading U+FEFF is kept in both the key and the value, along with the U+FFFB after
        // it.
        EXPECT_EQ(read->value(QStringLiteral("\uFEFFz")).toString(), QStringLiteral("\uFEFF\uFFFB"));
        // Writing the read-back value again must give identical bytes, which holds only if the
        // first writing already used the read-back order and merged keys.
        EXPECT_EQ(read->toBytes(format), first);
    }
}

TEST(PropertyList, variantConversion)
{
    // The map covers each QVariant type fromVariant accepts here. Both int and qint64 read back as
    // LongLong, and the QStringList reads back as a plain list.
    const QVariantMap map{
        {"b", true},
        {"i", 42},
        {"ll", qint64(-9)},
        {"u", quint64(1) << 63},
        {"d", 2.5},
        {"s", QStringLiteral("x")},
        {"data", QByteArray("y")},
        {"date", QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc())},
        {"list", QVariantList{1, QStringLiteral("two")}},
        {"strings", QStringList{"p", "q"}},
    };
    const auto plist = PropertyList::fromVariant(map);
    ASSERT_TRUE(plist);
    // quint64(1) << 63 is above the qint64 range, so it must be kept as unsigned.
    EXPECT_TRUE(plist->value("u").isUnsigned());
    // The value goes through the binary form before toVariant, so these checks cover writing,
    // reading and conversion together.
    const QVariantMap back = PropertyList::fromBytes(*plist->toBinary())->toVariant().toMap();
    // Booleans must stay Bool rather than turning into integers.
    EXPECT_EQ(back.value("b").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(back.value("i").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(back.value("i").toLongLong(), 42);
    EXPECT_EQ(back.value("u").toULongLong(), quint64(1) << 63);
    EXPECT_EQ(back.value("d").toDouble(), 2.5);
    EXPECT_EQ(back.value("data").toByteArray(), QByteArray("y"));
    EXPECT_EQ(back.value("date").toDateTime().toMSecsSinceEpoch(), 0);
    EXPECT_EQ(back.value("list").toList().at(1).toString(), QStringLiteral("two"));
    EXPECT_EQ(back.value("strings").toList().size(), 2);

    // Refused: a null variant, a list holding a type with no plist form, and a map with a null
    // value.
    EXPECT_FALSE(PropertyList::fromVariant(QVariant()));
    EXPECT_FALSE(PropertyList::fromVariant(QVariantList{QVariant::fromValue(QPoint(1, 2))}));
    EXPECT_FALSE(PropertyList::fromVariant(QVariantMap{{"bad", QVariant()}}));
}

TEST(PropertyList, hostileInputFailsCleanly)
{
    // These are the valid files that the corrupted rows and the prefix loop start from.
    const QByteArray binary = *sample().toBinary();
    const QByteArray xml = *sample().toXml();
    struct Row { const char *name; QByteArray bytes; };
    QByteArray wrongOffset = binary;
    // The last trailer byte is the low byte of the offset table's position, as doublingBinary
    // writes it.
    wrongOffset[wrongOffset.size() - 1] = char(0xff); // offset table outside the file
    QByteArray hugeCount = binary;
    // Trailer bytes 8 to 15 hold the object count, read high byte first as the last test does;
    // 0x7f in each claims over 9e18 objects.
    for (int i = 8; i < 16; ++i)
        hugeCount[hugeCount.size() - 32 + i] = char(0x7f);
    const Row rows[] = {
        {"robustness: empty", {}},
        {"robustness: garbage", "not a plist at all"},
        {"robustness: only the magic", "bplist00"},
        {"robustness: truncated binary", binary.left(binary.size() - 5)},
        {"robustness: truncated xml", xml.left(xml.size() / 2)},
        {"robustness: offset table out of range", wrongOffset},
        {"robustness: huge object count", hugeCount},
        {"robustness: xml nested too deeply", nestedXml(PropertyList::maxDepth + 2)},
        {"robustness: xml close tag hiding nesting", "<plist><array></dict><array><array></array></plist>"},
        {"robustness: shared objects expanding exponentially", doublingBinary(60)},
        {"robustness: more values than the limit",
         "<plist><array>" + QByteArray("<true/>").repeated(PropertyList::maxNodes + 1) + "</array></plist>"},
        {"robustness: binary key with a NUL character", QByteArray::fromBase64(
             "YnBsaXN0MDDRAQJTYQBiCQgLDwAAAAAAAAEBAAAAAAAAAAMAAAAAAAAAAAAAAAAAAAAQ")},
        {"robustness: xml key with a NUL reference", "<plist><dict><key>a&#x00;b</key><true/></dict></plist>"},
        {"robustness: xml with a NUL byte", QByteArray("<plist><dict><key>a\0b</key><true/></dict></plist>", 49)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Error error;
        // nullptr means the caller does not want the detected format; the Error must be filled for
        // every refused input.
        EXPECT_FALSE(PropertyList::fromBytes(row.bytes, nullptr, &error));
        EXPECT_FALSE(error.isNull());
    }
    // Every prefix of a valid binary file fails or gives a value, never crashes.
    for (qsizetype n = 0; n < binary.size(); ++n)
        PropertyList::fromBytes(binary.left(n));
    // These are the accepted counterparts of the depth and sharing rows above.
    EXPECT_TRUE(PropertyList::fromBytes(nestedXml(PropertyList::maxDepth - 1)));
    EXPECT_TRUE(PropertyList::fromBytes(doublingBinary(8)));
}

// The XML forms other writers produce: comments, CDATA, references, a
// document type with an internal subset, a byte-order mark, no plist element.
TEST(PropertyList, xmlReaderTakesWhatOtherWritersWrite)
{
    struct Row { const char *name; QByteArray xml; PropertyList expected; };
    // The expected text mixes the five predefined entities, é, an emoji outside the BMP and a
    // carriage return, so each row must decode references, CDATA or raw UTF-8 into the same
    // characters.
    const PropertyList ab = PropertyList::fromString("a<b>&\"'\u00e9\U0001F600\r");
    const Row rows[] = {
        {"nominal: references", "<plist><string>a&lt;b&gt;&amp;&quot;&apos;&#233;&#x1F600;&#13;</string></plist>", ab},
        {"nominal: CDATA and comments inside a value",
         "<plist><string>a<![CDATA[<b>&]]><!-- c -->\"'\xc3\xa9\xf0\x9f\x98\x80&#xd;</string></plist>", ab},
        {"nominal: byte-order mark, declaration, document type with a subset, comments",
         "\xef\xbb\xbf<?xml version=\"1.0\"?>\n<!DOCTYPE plist [ <!ENTITY x \"y>\"> ]><!-- top -->"
         "<plist version='1.0' note=\"a>b\"><array><!-- in --> <true/> <integer>0x1F</integer></array></plist>\n",
         PropertyList::fromArray({PropertyList::fromBool(true), PropertyList::fromInteger(31)})},
        {"nominal: no plist element", "<dict><key>k</key><real> 2.5e3 </real></dict>",
         PropertyList::fromDictionary({{"k", PropertyList::fromReal(2500)}})},
        {"nominal: empty elements", "<plist><array><string/><data/><dict/><array/><key-less/></array></plist>", {}},
        {"nominal: data with white space inside", "<plist><data>\n\tAAEC\n\tAw==\n</data></plist>",
         PropertyList::fromData(QByteArray("\0\1\2\3", 4))},
        {"nominal: a UID", "<plist><dict><key>CF$UID</key><integer>9</integer></dict></plist>",
         PropertyList::fromUid(9)},
        {"nominal: a duplicated key keeps the last value",
         "<plist><dict><key>k</key><true/><key>k</key><false/></dict></plist>",
         PropertyList::fromDictionary({{"k", PropertyList::fromBool(false)}})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto read = PropertyList::fromBytes(row.xml);
        // A none value in expected marks a row that must be refused.
        if (row.expected.isNone()) {
            EXPECT_FALSE(read); // "<key-less/>" is no element of the form
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, row.expected);
    }
    // The same empty elements, without the unknown one, read as an empty string, empty data, an
    // empty dictionary and an empty array.
    const auto empties = PropertyList::fromBytes("<plist><array><string/><data/><dict/><array/></array></plist>");
    ASSERT_TRUE(empties);
    EXPECT_EQ(*empties, PropertyList::fromArray({PropertyList::fromString(""), PropertyList::fromData(""),
                                                 PropertyList::fromDictionary({}), PropertyList::fromArray({})}));

    const char *refused[] = {
        "<plist><string>&nbsp;</string></plist>",              // entities of a DTD are never expanded
        "<plist><string>&#xD800;</string></plist>",            // a lone surrogate
        "<plist><dict><key>k</key></dict></plist>",            // a key without a value
        "<plist><dict><true/></dict></plist>",                 // a value without a key
        "<plist><array><key>k</key></array></plist>",          // a key outside a dictionary
        "<plist><true/><false/></plist>",                      // two values
        "<plist><string>a<b/></string></plist>",               // an element inside a value
        "<plist><array></dict></plist>",                       // mismatched tags
        "<plist><array><!-- open </array></plist>",            // an unterminated comment
        "<plist><real>1,5</real></plist>",                     // not a number
        "text<plist><true/></plist>",                          // text outside the element
        "<plist></plist>",                                     // no value
        "<plist><array>",                                      // cut short
    };
    for (const char *xml : refused) {
        SCOPED_TRACE(xml);
        Error error;
        // Each refused document must also fill error.
        EXPECT_FALSE(PropertyList::fromBytes(xml, nullptr, &error));
        EXPECT_FALSE(error.isNull());
    }
}

TEST(PropertyList, fileHelpers)
{
    // The temporary directory and the files in it are removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("a.plist");
    Error error;
    ASSERT_TRUE(sample().writeFile(path, Format::Xml, &error)) << error.toString().toStdString();
    // format starts as Binary, so the read proves detection reports Xml.
    Format format = Format::Binary;
    EXPECT_EQ(PropertyList::readFile(path, &format), sample());
    EXPECT_EQ(format, Format::Xml);
    // A failed write leaves the previous file untouched.
    EXPECT_FALSE(PropertyList::fromArray({PropertyList()}).writeFile(path, Format::Binary, &error));
    EXPECT_EQ(PropertyList::readFile(path), sample());
    // A missing file fails on read, and a missing directory makes writeFile fail.
    EXPECT_FALSE(PropertyList::readFile(dir.filePath("missing.plist"), nullptr, &error));
    EXPECT_FALSE(sample().writeFile(dir.filePath("no/such/dir/a.plist"), Format::Binary));
}

// The files must be readable by another implementation, and the other way round,
// also for integers past the signed range and dates far from 2001.
TEST(PropertyList, agreesWithPythonPlistlib)
{
    // Builds a date value at the given UTC time, with the time fields defaulting to midnight.
    const auto utc = [](int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
        return PropertyList::fromDate(QDateTime(QDate(y, m, d), QTime(h, mi, s), QTimeZone::utc()));
    };
    // Values both sides compare: the unsigned extremes, the signed minimum, dates from 1601 to
    // 9999, non-ASCII text and bytes, and reals.
    const PropertyList::Dictionary shared{
        {"u", PropertyList::fromUnsigned(std::numeric_limits<quint64>::max())},
        {"m", PropertyList::fromUnsigned((quint64(1) << 63) + 5)},
        {"n", PropertyList::fromInteger(-5)},
        {"min", PropertyList::fromInteger(std::numeric_limits<qint64>::min())},
        {"dates", PropertyList::fromArray({utc(1601, 1, 1), utc(1999, 6, 15, 8, 0, 1), utc(9999, 12, 31, 23, 59, 59)})},
        {"text", PropertyList::fromString(QStringLiteral("grüße \u2603 <&>"))},
        {"data", PropertyList::fromData(QByteArray("\0\1\2\xff", 4))},
        {"real", PropertyList::fromReal(0.1)},
        {"list", PropertyList::fromArray({PropertyList::fromReal(1.5), PropertyList::fromBool(true)})},
    };
    // The script takes our file, its output path and the format. It checks the extra cr string,
    // then that the rest equals its own want, then writes want in the same format for us to read.
    const QString script = QStringLiteral(
        "import plistlib,sys,datetime as dt\n"
        "binary=sys.argv[3]=='binary'\n"
        "want={'u':2**64-1,'m':2**63+5,'n':-5,'min':-2**63,\n"
        "      'dates':[dt.datetime(1601,1,1),dt.datetime(1999,6,15,8,0,1),dt.datetime(9999,12,31,23,59,59)],\n"
        "      'text':'gr\\u00fc\\u00dfe \\u2603 <&>','data':b'\\0\\1\\2\\xff','real':0.1,'list':[1.5,True]}\n"
        "if binary: want['uid']=plistlib.UID(7)\n"
        "d=plistlib.load(open(sys.argv[1],'rb'))\n"
        "assert d.pop('cr')=='a\\rb', 'carriage return'\n"
        "assert d==want, d\n"
        "plistlib.dump(want,open(sys.argv[2],'wb'),fmt=plistlib.FMT_BINARY if binary else plistlib.FMT_XML)\n");
    for (Format format : {Format::Xml, Format::Binary}) {
        const bool binary = format == Format::Binary;
        SCOPED_TRACE(binary ? "binary" : "xml");
        PropertyList::Dictionary expected = shared;
        // The UID joins the expected values only in the binary case, just as the script adds it to
        // want only then.
        if (binary)
            expected.insert("uid", PropertyList::fromUid(7));
        PropertyList::Dictionary ours = expected;
        // cr is written only by us; the script pops it after checking, so neither Python's output
        // nor expected has it.
        ours.insert("cr", PropertyList::fromString(QStringLiteral("a\rb")));
        QTemporaryDir dir;
        ASSERT_TRUE(PropertyList::fromDictionary(ours).writeFile(dir.filePath("ours"), format));
        QProcess python;
        // Requires python3 on the PATH; the test fails if the script runs longer than 30 seconds
        // or exits non-zero, and then prints Python's standard error.
        python.start("python3", {"-c", script, dir.filePath("ours"), dir.filePath("theirs"), binary ? "binary" : "xml"});
        ASSERT_TRUE(python.waitForFinished(30000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        // detected starts at the other format so that detection must overwrite it.
        Format detected = binary ? Format::Xml : Format::Binary;
        const auto read = PropertyList::readFile(dir.filePath("theirs"), &detected);
        ASSERT_TRUE(read);
        EXPECT_EQ(detected, format);
        EXPECT_EQ(*read, PropertyList::fromDictionary(expected));
        // 2^64 - 1 written by Python must still read as unsigned.
        EXPECT_TRUE(read->value("u").isUnsigned());
    }
}

// Long texts are uniqued by their characters as short ones are, whatever their storage.
TEST(PropertyList, equalLongTextsAreWrittenOnce)
{
    // sameAsA has the same characters as a but is built separately, and sameLength differs from a
    // only in its last character.
    const QString a(5000, u'a');
    const QString sameAsA = QString(4999, u'a') + u'a';
    const QString sameLength = QString(4999, u'a') + u'b';
    const PropertyList value = PropertyList::fromArray({PropertyList::fromString(a), PropertyList::fromString(sameAsA),
                                                        PropertyList::fromString(sameLength), PropertyList::fromString(a)});
    const auto bytes = value.toBytes(PropertyList::Format::Binary);
    ASSERT_TRUE(bytes);
    // Reads the object count from trailer bytes 8 to 15, high byte first.
    const uchar *trailer = reinterpret_cast<const uchar *>(bytes->constData()) + bytes->size() - 32;
    quint64 objects = 0;
    for (int i = 8; i < 16; ++i)
        objects = objects << 8 | trailer[i];
    EXPECT_EQ(objects, 3u); // the array and two strings
    EXPECT_EQ(PropertyList::fromBytes(*bytes), value);
}
