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
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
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
    QByteArray b("bplist00");
    QList<int> offsets;
    for (int i = 0; i < count; ++i) {
        offsets.append(b.size());
        if (i == count - 1) {
            b.append(char(0x10)).append(char(1)); // the integer 1
        } else {
            b.append(char(0xA2)).append(char(i + 1)).append(char(i + 1));
        }
    }
    const int table = b.size();
    for (int offset : offsets)
        b.append(char(offset >> 8)).append(char(offset & 0xff));
    QByteArray trailer(32, '\0');
    trailer[6] = 2; // offset size
    trailer[7] = 1; // reference size
    trailer[15] = char(count);
    trailer[30] = char(table >> 8);
    trailer[31] = char(table & 0xff);
    return b + trailer;
}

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
        Format detected = format == Format::Xml ? Format::Binary : Format::Xml;
        const auto read = PropertyList::fromBytes(*bytes, &detected);
        ASSERT_TRUE(read);
        EXPECT_EQ(detected, format);
        EXPECT_EQ(*read, value);
        EXPECT_EQ(read->value("negative").toInteger(), -5);
        EXPECT_EQ(read->value("empty").toString(), QString(""));
    }
    // The binary form keeps fractions of a second.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(-123456789, QTimeZone::utc());
    const auto read = PropertyList::fromBytes(*PropertyList::fromDate(date).toBinary());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toDate(), date);
}

TEST(PropertyList, unsignedKeepsItsBits)
{
    const PropertyList value = PropertyList::fromUnsigned(std::numeric_limits<quint64>::max());
    EXPECT_EQ(value.toVariant().metaType().id(), QMetaType::ULongLong);
    const auto read = PropertyList::fromBytes(*value.toBinary());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toUnsigned(), std::numeric_limits<quint64>::max());
    EXPECT_EQ(read->toInteger(), -1);
}

TEST(PropertyList, refusesValuesTheFilesCannotHold)
{
    const PropertyList rows[] = {
        PropertyList(),
        PropertyList::fromArray({PropertyList()}),
        PropertyList::fromString(QString(QChar(0))),
        PropertyList::fromDictionary({{QString("a") + QChar(0), PropertyList::fromBool(true)}}),
        PropertyList::fromDate(QDateTime(QDate(2200, 1, 1), QTime(0, 0), QTimeZone::utc())),
    };
    for (const PropertyList &row : rows) {
        Error error;
        EXPECT_FALSE(row.toBytes(Format::Binary, &error));
        EXPECT_FALSE(error.isNull());
        EXPECT_FALSE(row.toBytes(Format::Xml));
    }
}

TEST(PropertyList, variantConversion)
{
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
    EXPECT_TRUE(plist->value("u").isUnsigned());
    const QVariantMap back = PropertyList::fromBytes(*plist->toBinary())->toVariant().toMap();
    EXPECT_EQ(back.value("b").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(back.value("i").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(back.value("i").toLongLong(), 42);
    EXPECT_EQ(back.value("u").toULongLong(), quint64(1) << 63);
    EXPECT_EQ(back.value("d").toDouble(), 2.5);
    EXPECT_EQ(back.value("data").toByteArray(), QByteArray("y"));
    EXPECT_EQ(back.value("date").toDateTime().toMSecsSinceEpoch(), 0);
    EXPECT_EQ(back.value("list").toList().at(1).toString(), QStringLiteral("two"));
    EXPECT_EQ(back.value("strings").toList().size(), 2);

    EXPECT_FALSE(PropertyList::fromVariant(QVariant()));
    EXPECT_FALSE(PropertyList::fromVariant(QVariantList{QVariant::fromValue(QPoint(1, 2))}));
    EXPECT_FALSE(PropertyList::fromVariant(QVariantMap{{"bad", QVariant()}}));
}

TEST(PropertyList, hostileInputFailsCleanly)
{
    const QByteArray binary = *sample().toBinary();
    const QByteArray xml = *sample().toXml();
    struct Row { const char *name; QByteArray bytes; };
    QByteArray wrongOffset = binary;
    wrongOffset[wrongOffset.size() - 1] = char(0xff); // offset table outside the file
    QByteArray hugeCount = binary;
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
        EXPECT_FALSE(PropertyList::fromBytes(row.bytes, nullptr, &error));
        EXPECT_FALSE(error.isNull());
    }
    // Every prefix of a valid binary file fails or gives a value, never crashes.
    for (qsizetype n = 0; n < binary.size(); ++n)
        PropertyList::fromBytes(binary.left(n));
    EXPECT_TRUE(PropertyList::fromBytes(nestedXml(PropertyList::maxDepth - 1)));
    EXPECT_TRUE(PropertyList::fromBytes(doublingBinary(8)));
}

TEST(PropertyList, fileHelpers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.plist");
    Error error;
    ASSERT_TRUE(sample().writeFile(path, Format::Xml, &error)) << error.toString().toStdString();
    Format format = Format::Binary;
    EXPECT_EQ(PropertyList::readFile(path, &format), sample());
    EXPECT_EQ(format, Format::Xml);
    // A failed write leaves the previous file untouched.
    EXPECT_FALSE(PropertyList::fromArray({PropertyList()}).writeFile(path, Format::Binary, &error));
    EXPECT_EQ(PropertyList::readFile(path), sample());
    EXPECT_FALSE(PropertyList::readFile(dir.filePath("missing.plist"), nullptr, &error));
    EXPECT_FALSE(sample().writeFile(dir.filePath("no/such/dir/a.plist"), Format::Binary));
}

// The files must be readable by another implementation, and the other way round.
TEST(PropertyList, agreesWithPythonPlistlib)
{
    QTemporaryDir dir;
    const QString ours = dir.filePath("ours.plist");
    const QString theirs = dir.filePath("theirs.plist");
    ASSERT_TRUE(sample().writeFile(ours, Format::Binary));
    const QString script = QStringLiteral(
        "import plistlib,sys\n"
        "d=plistlib.load(open(sys.argv[1],'rb'))\n"
        "assert d['negative']==-5 and d['text']=='gr\\u00fc\\u00dfe \\u2603 <&>' and d['data']==b'\\0\\1\\2\\xff'\n"
        "assert d['uid']==plistlib.UID(7) and d['array'][0]==1\n"
        "plistlib.dump({'n':-3,'u':2**63,'s':'x','l':[1.5,True]},open(sys.argv[2],'wb'),fmt=plistlib.FMT_BINARY)\n");
    QProcess python;
    python.start("python3", {"-c", script, ours, theirs});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const auto read = PropertyList::readFile(theirs);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value("n").toInteger(), -3);
    EXPECT_EQ(read->value("u").toUnsigned(), quint64(1) << 63);
    EXPECT_EQ(read->value("l").at(0).toReal(), 1.5);
    EXPECT_TRUE(read->value("l").at(1).toBool());
}
