// Our binary and XML writers against libplist's, on the same values: archives
// and settings written before the writers were ours must keep their bytes.
#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace orvane::platform;

namespace {

// Rebuilds a PropertyList tree as a libplist node tree, one node per value, recursing into arrays
// and dictionaries; the caller frees the root with plist_free.
plist_t toLibplist(const PropertyList &value)
{
    switch (value.type()) {
    case PropertyList::Type::Boolean:
        return plist_new_bool(value.toBool());
    case PropertyList::Type::Integer:
        return plist_new_uint(value.toUnsigned());
    case PropertyList::Type::Real:
        return plist_new_real(value.toReal());
    case PropertyList::Type::String:
        return plist_new_string(value.toString().toUtf8().constData());
    case PropertyList::Type::Data:
        return plist_new_data(value.toData().constData(), uint64_t(value.toData().size()));
    case PropertyList::Type::Date: {
        // Moves Unix milliseconds to the 2001 reference point that plist dates count from.
        const qint64 ms = value.toDate().toMSecsSinceEpoch() - 978307200000LL;
        // Floor division keeps the microsecond part non-negative: ms = -1500 gives sec = -2 and a
        // fraction of 500 ms, that is 500000 µs.
        const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        return plist_new_date(int32_t(sec), int32_t((ms - sec * 1000) * 1000));
    }
    case PropertyList::Type::Uid:
        return plist_new_uid(value.toUid());
    case PropertyList::Type::Array: {
        plist_t array = plist_new_array();
        for (const PropertyList &item : value.toArray())
            plist_array_append_item(array, toLibplist(item));
        return array;
    }
    case PropertyList::Type::Dictionary: {
        plist_t dict = plist_new_dict();
        const auto entries = value.toDictionary();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), toLibplist(it.value()));
        return dict;
    }
    default:
        // A type without a case yields a null node.
        return nullptr;
    }
}

// libplist's bytes of value in one of its two forms.
QByteArray libplist(const PropertyList &value, void (*write)(plist_t, char **, uint32_t *))
{
    plist_t node = toLibplist(value);
    char *out = nullptr;
    uint32_t length = 0;
    write(node, &out, &length);
    // The writer's buffer is copied into a QByteArray and then released with free; the node tree
    // is freed afterwards.
    QByteArray bytes(out, qsizetype(length));
    std::free(out);
    plist_free(node);
    return bytes;
}

QByteArray libplistBinary(const PropertyList &value)
{
    return libplist(value, plist_to_bin);
}

QByteArray libplistXml(const PropertyList &value)
{
    return libplist(value, plist_to_xml);
}

// Values drawn from small pools so that equal strings, keys, numbers, dates
// and UIDs recur, as they do in archives.
PropertyList randomValue(QRandomGenerator &random, int depth)
{
    // The texts include the empty text, lengths on both sides of fifteen, where a length stops
    // fitting the marker byte, non-ASCII text, and a character outside the Basic Multilingual
    // Plane.
    static const QString texts[] = {"", "a", "NS.objects", "$class", "fifteen chars!!", "grüße", "\u2603 snow",
                                    "a longer text of more than fifteen characters", "\U0001F600", "NS.keys"};
    // Past depth 3 only kinds 0 to 7 are drawn, so no array or dictionary is made and nesting
    // ends; kinds 6 and 7 both make UIDs.
    const int kind = int(random.bounded(depth > 3 ? 8 : 10));
    switch (kind) {
    case 0:
        return PropertyList::fromBool(random.bounded(2));
    case 1: {
        // The numbers sit on both sides of byte-width boundaries, plus -1 and the smallest 64-bit
        // value.
        static const qint64 numbers[] = {0, 1, 14, 15, 255, 256, 65535, 65536, 0xFFFFFFFFLL, 0x100000000LL, -1,
                                         std::numeric_limits<qint64>::min()};
        return PropertyList::fromInteger(numbers[random.bounded(12)]);
    }
    case 2: {
        static const double reals[] = {0.0, -0.0, 0.5, 0.1, 1e300, -2.25, 150.0, 1.0 / 3};
        return PropertyList::fromReal(reals[random.bounded(8)]);
    }
    case 3:
        return PropertyList::fromString(texts[random.bounded(10)]);
    case 4:
        // libplist unites equal data only by chance (it hashes their address), so data are distinct here.
        return PropertyList::fromData(QByteArray::number(random.generate64()).repeated(1 + int(random.bounded(4))));
    case 5:
        // Gives -200000000, -76543211, 46913578 or 170370367 ms since the Unix epoch, which
        // includes fractions of a second and moments before it.
        return PropertyList::fromDate(QDateTime::fromMSecsSinceEpoch(
            qint64(random.bounded(4)) * 123456789 - 200000000, QTimeZone::utc()));
    case 6:
    case 7:
        // Small UIDs recur often; larger ones need wider encodings.
        return PropertyList::fromUid(random.bounded(2) ? random.bounded(300) : random.bounded(100000));
    case 8: {
        PropertyList::Array items;
        for (int i = int(random.bounded(20)); i > 0; --i)
            items.append(randomValue(random, depth + 1));
        return PropertyList::fromArray(items);
    }
    default: {
        PropertyList::Dictionary entries;
        for (int i = int(random.bounded(20)); i > 0; --i)
            entries.insert(texts[random.bounded(10)] + QString::number(random.bounded(3)), randomValue(random, depth + 1));
        return PropertyList::fromDictionary(entries);
    }
    }
}

} // namespace

TEST(BinaryPropertyList, writesTheBytesLibplistWrites)
{
    QRandomGenerator random(42);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        PropertyList::Array items;
        for (int i = 0; i < 5; ++i)
            items.append(randomValue(random, 0));
        const PropertyList value = PropertyList::fromArray(items);
        const auto ours = value.toBinary();
        ASSERT_TRUE(ours);
        const QByteArray theirs = libplistBinary(value);
        // Finds the first differing byte so that the failure message can show the bytes around it.
        qsizetype at = 0;
        while (at < ours->size() && at < theirs.size() && ours->at(at) == theirs.at(at))
            ++at;
        ASSERT_EQ(*ours, theirs) << "first difference at " << at << ": " << ours->mid(at - 16, 40).toHex().toStdString()
                                 << " / " << theirs.mid(at - 16, 40).toHex().toStdString() << "\n"
                                 << value.toXml()->toStdString();
        // Our own bytes must also read back to the value they were written from.
        EXPECT_EQ(PropertyList::fromBytes(*ours), value);

        // The XML form keeps whole seconds, so it is compared on the value it reads back.
        const auto xml = value.toXml();
        ASSERT_TRUE(xml);
        const auto read = PropertyList::fromBytes(*xml);
        ASSERT_TRUE(read);
        // libplist drops the sign of a negative zero; ours keeps it.
        const QByteArray unsignedZeros = QByteArray(*xml).replace("<real>-0.0</real>", "<real>0.0</real>");
        ASSERT_EQ(unsignedZeros.toStdString(), libplistXml(*read).toStdString());
        // Writing out the value read back gives the same XML again.
        EXPECT_EQ(read->toXml(), *xml);
    }
}

TEST(BinaryPropertyList, wideReferencesAndOffsets)
{
    // More than 65,535 objects and offsets: 3-byte references and offsets.
    PropertyList::Array items;
    // Together with the dictionary, the key and the array, 66000 integers exceed 65535 objects.
    for (int i = 0; i < 66000; ++i)
        items.append(PropertyList::fromInteger(i));
    const PropertyList value = PropertyList::fromDictionary({{"items", PropertyList::fromArray(items)}});
    const auto ours = value.toBinary();
    ASSERT_TRUE(ours);
    EXPECT_EQ(*ours, libplistBinary(value));
    EXPECT_EQ(PropertyList::fromBytes(*ours), value);
}
TEST(BinaryPropertyList, datesKeepTheirMilliseconds)
{
    // Before 2001 a date is a negative number of seconds whose fraction the
    // double cannot hold exactly; reading once truncated it a millisecond short.
    for (qint64 ms : {-76543211LL, -200000000LL, 46913578LL, -978307200001LL, 1700000000999LL}) {
        SCOPED_TRACE(ms);
        // UTC fixes the instant, so equality compares moments and not zones.
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
        const auto read = PropertyList::fromBytes(*PropertyList::fromDate(date).toBinary());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->toDate(), date);
    }
}

namespace {

// A binary file of the given objects (one-byte offsets and references), the first the root.
QByteArray handMade(const QList<QByteArray> &objects)
{
    QByteArray b("bplist00");
    QByteArray table;
    for (const QByteArray &object : objects) {
        // Offsets are single bytes, so the whole file must stay under 256 bytes.
        table.append(char(b.size()));
        b.append(object);
    }
    const int tableOffset = b.size();
    b.append(table);
    QByteArray trailer(32, '\0');
    // One-byte offsets and one-byte references; the count and the table offset go in the low bytes
    // of their fields.
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = char(objects.size());
    trailer[31] = char(tableOffset);
    return b + trailer;
}

} // namespace

TEST(BinaryPropertyList, malformedObjectsFailCleanly)
{
    struct Row { const char *name; QList<QByteArray> objects; };
    const Row rows[] = {
        {"robustness: string longer than the object area", {QByteArray::fromHex("5f10ff") + "abc"}},
        {"robustness: utf-16 string longer than the object area", {QByteArray::fromHex("6400410042")}},
        {"robustness: data length with a bad size marker", {QByteArray::fromHex("4f1703")}},
        {"robustness: integer of 32 bytes", {QByteArray::fromHex("15") + QByteArray(32, '\1')}},
        {"robustness: truncated integer", {QByteArray::fromHex("1300")}},
        {"robustness: real of 2 bytes", {QByteArray::fromHex("210000")}},
        {"robustness: UID of 9 bytes", {QByteArray::fromHex("88") + QByteArray(9, '\1')}},
        {"robustness: null marker", {QByteArray::fromHex("00")}},
        {"robustness: set marker", {QByteArray::fromHex("a101"), QByteArray::fromHex("c0")}},
        {"robustness: dictionary key that is not a string", {QByteArray::fromHex("d10102"), QByteArray::fromHex("1001"),
                                                               QByteArray::fromHex("09")}},
        {"robustness: date out of range", {QByteArray::fromHex("337fefffffffffffff")}},
        {"robustness: date that is not a number", {QByteArray::fromHex("337ff8000000000000")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each malformed shape must give an empty result rather than a value.
        EXPECT_FALSE(PropertyList::fromBytes(handMade(row.objects)));
    }
    // The same shapes, well formed, read.
    EXPECT_EQ(PropertyList::fromBytes(handMade({QByteArray::fromHex("5f1003") + "abc"}))->toString(), "abc");
    EXPECT_EQ(PropertyList::fromBytes(handMade({QByteArray::fromHex("6200410042")}))->toString(), "AB");
    EXPECT_EQ(PropertyList::fromBytes(handMade({QByteArray::fromHex("d10102"), QByteArray::fromHex("516b"),
                                                QByteArray::fromHex("09")}))
                  ->value("k")
                  .toBool(),
              true);
    // The UID form of the XML files, met in a binary file, reads as a UID too.
    EXPECT_EQ(PropertyList::fromBytes(handMade({QByteArray::fromHex("d10102"), QByteArray("\x56" "CF$UID"),
                                                QByteArray::fromHex("1005")}))
                  ->toUid(),
              5u);
}

TEST(BinaryPropertyList, xmlLayoutOfDeepDataAndSpecialRealsIsLibplists)
{
    // Base64 lines narrow with the depth down to a floor; specials have their words.
    PropertyList value = PropertyList::fromArray(
        {PropertyList::fromData(QByteArray(100, 'x')), PropertyList::fromData({}),
         PropertyList::fromReal(std::numeric_limits<double>::infinity()),
         PropertyList::fromReal(-std::numeric_limits<double>::infinity()), PropertyList::fromReal(0.0),
         PropertyList::fromReal(1e17), PropertyList::fromReal(5e-324)});
    // Each wrap adds a level with 60 bytes of data, so the base64 layout is compared at eleven
    // depths.
    for (int depth = 0; depth < 11; ++depth)
        value = PropertyList::fromArray({value, PropertyList::fromData(QByteArray(60, char(depth)))});
    const auto xml = value.toXml();
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->toStdString(), libplistXml(value).toStdString());
    EXPECT_EQ(PropertyList::fromBytes(*xml), value);
    // NaN is written and read as a word too.
    const auto nan = PropertyList::fromBytes(*PropertyList::fromReal(std::nan("")).toXml());
    ASSERT_TRUE(nan);
    // NaN never equals itself, so only its NaN-ness is checked.
    EXPECT_TRUE(std::isnan(nan->toReal()));
}
