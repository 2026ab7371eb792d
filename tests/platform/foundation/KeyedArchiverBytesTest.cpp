// The archiver writes its binary property list directly, without a tree of
// PropertyList values. Its bytes must stay those of the general writer over the
// same archive: the rows below are archives that strain numbering and uniquing
// (lone surrogates in strings and keys, keys that collide once written, shared
// strings, numbers that meet the archive's own values, deep nesting, cycles,
// 64-bit integers, dates, wide references) and the refusals (NUL characters,
// nesting too deep). Each row's bytes are frozen in tests/data/archives/tricky,
// and writing the archive read back through the general writer gives them again.
#include <gtest/gtest.h>

#include "platform/foundation/Coding.h"
#include "platform/foundation/CodingRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "support/TestSupport.h"

#include <QTimeZone>

#include <functional>
#include <limits>

using namespace orvane::platform;

namespace {

// An object that encodes the fields it is given, in that order (a key may recur:
// the last value stays).
class Fields : public Coding
{
public:
    // A field pairs a key with a callback that encodes one value under it, so a row can choose any
    // coder method in any order.
    struct Field {
        QString key;
        std::function<void(KeyedArchiver &, const QString &)> encode;
    };
    QList<Field> fields;

    QString className() const override { return QStringLiteral("TestFields"); }
    // Fields are encoded in list order, so a row controls the sequence in which keys and values
    // enter the archive.
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        for (const Field &field : fields)
            field.encode(coder, field.key);
    }
    // Decoding is not used with this class; returning false refuses any attempt.
    bool initWithCoder(KeyedUnarchiver &) override { return false; }
};

// Registration runs once during static initialization with the chain TestFields then NSObject; the
// test asserts the flag before encoding.
const bool registered = [] {
    CodingRegistry::registerClass<Fields>({"TestFields", "NSObject"});
    return true;
}();

// Each helper captures the value by copy into its callback, so the field can be encoded later,
// independent of the caller's variable.
Fields::Field objectField(const QString &key, const ArchiveValue &value)
{
    return {key, [value](KeyedArchiver &coder, const QString &k) { coder.encodeObject(value, k); }};
}

Fields::Field integerField(const QString &key, qint64 value)
{
    return {key, [value](KeyedArchiver &coder, const QString &k) { coder.encodeInteger(value, k); }};
}

Fields::Field realField(const QString &key, double value)
{
    return {key, [value](KeyedArchiver &coder, const QString &k) { coder.encodeDouble(value, k); }};
}

// Each call wraps the fields in a new object, so two calls with equal lists still give two
// distinct archive objects.
ArchiveValue fields(QList<Fields::Field> list)
{
    auto object = std::make_shared<Fields>();
    object->fields = std::move(list);
    return ArchiveValue::fromObject(object);
}

// Builds a string from raw UTF-16 units, which lets rows hold unpaired surrogates.
QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (char16_t unit : list)
        text.append(QChar(unit));
    return text;
}

ArchiveValue text(const QString &value) { return ArchiveValue::fromString(value); }
ArchiveValue integer(qint64 value) { return ArchiveValue::fromInteger(value); }

// Each level is a two-element array of the previous value and an integer 0, 1 or 2. Depth d
// therefore gives d nested arrays, with the small integers repeating across levels.
ArchiveValue nested(int depth)
{
    ArchiveValue value = text("leaf");
    for (int i = 0; i < depth; ++i)
        value = ArchiveValue::fromArray({value, integer(i % 3)});
    return value;
}

// The rings made by the rows: a ring holds itself, so its cycle is broken when
// the test program ends (else the leak checker reports it).
struct Rings {
    // Every node made by ring(), kept until program exit.
    std::vector<std::shared_ptr<Fields>> nodes;
    ~Rings()
    {
        // Clearing the fields drops each next reference, which breaks the shared_ptr cycle so the
        // nodes can be freed.
        for (const auto &node : nodes)
            node->fields.clear();
    }
};

Rings &rings()
{
    // A function-local static is created on first use and destroyed at exit, when the destructor
    // above breaks the cycles.
    static Rings made;
    return made;
}

// A graph with a cycle: each node refers to the next, the last to the first.
ArchiveValue ring(int count)
{
    std::vector<std::shared_ptr<Fields>> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(std::make_shared<Fields>());
    // The nodes are recorded before they are linked, so that cleanup reaches every node of the
    // cycle.
    rings().nodes.insert(rings().nodes.end(), nodes.begin(), nodes.end());
    // Node i gets its index and a strong reference to node (i + 1) mod count; with count 3 that is
    // 0 → 1 → 2 → 0.
    for (int i = 0; i < count; ++i)
        nodes[size_t(i)]->fields = {integerField("index", i),
                                    objectField("next", ArchiveValue::fromObject(nodes[size_t((i + 1) % count)]))};
    return ArchiveValue::fromObject(nodes.front());
}

// fails marks rows whose encoding must fail and give empty bytes; frozen rows are also compared
// with their stored file.
struct Row {
    const char *name;
    std::function<void(KeyedArchiver &)> encode;
    bool fails = false;
    bool frozen = true; // its bytes are in tests/data/archives/tricky
};

std::vector<Row> rows()
{
    // lowAlone and highAlone hold unpaired surrogates, and replaced puts U+FFFD at the same place,
    // so any writer that substituted lone surrogates would make these strings equal.
    const QString lowAlone = units({u'a', 0xDC00, u'b'});
    const QString highAlone = units({u'a', 0xD800, u'b'});
    const QString replaced = units({u'a', 0xFFFD, u'b'});
    // pair is a well-formed surrogate pair following "x".
    const QString pair = units({u'x', 0xD83D, 0xDE00});
    // Turns a value into a row encoder that only sets the root object.
    auto root = [](ArchiveValue value) { return [value](KeyedArchiver &a) { a.encodeRootObject(value); }; };
    return {
        {"surrogate-strings",
         root(ArchiveValue::fromArray({text(highAlone), text(lowAlone), text(replaced), text(pair),
                                       text(units({0xD800})), text(units({0xDBFF, 0xDBFF, 0xDFFF})),
                                       ArchiveValue::fromString(highAlone, "NSMutableString")}))},
        {"surrogate-keys",
         root(fields({integerField(units({0xD800, u'k'}), 1), integerField(units({0xFFFD, u'k'}), 2),
                      integerField(units({u'A', 0xDC00}), 3), integerField(QStringLiteral("B"), 4),
                      objectField(units({0xDC00, u'k'}), text(lowAlone)), integerField(QStringLiteral("$x"), 5),
                      integerField(QStringLiteral("B"), 6), objectField(QStringLiteral("\uFFFF"), text("last"))}))},
        {"shared-strings",
         root(ArchiveValue::fromDictionary(
             {{"NSKeyedArchiver", text("NSKeyedArchiver")}, {"$null", text("$null")},
              {"NS.objects", text("NS.objects")}, {"$class", text("$classname")},
              {"version", integer(100000)}, {"again", fields({objectField("NS.keys", text("NSKeyedArchiver")),
                                                               objectField("root", text("$top")),
                                                               integerField("$version", 100000)})},
              {"list", ArchiveValue::fromArray({text("NSDictionary"), text("NSObject"), text("TestFields")})}}))},
        {"numbers",
         root(fields({integerField("min", std::numeric_limits<qint64>::min()),
                      integerField("max", std::numeric_limits<qint64>::max()), integerField("minus", -1),
                      integerField("u32", 0xFFFFFFFFLL), integerField("u24", 0xFFFFFF), integerField("u16", 0x10000),
                      realField("half", 0.5), realField("tenth", 0.1), realField("zero", 0.0),
                      realField("negativeZero", -0.0), realField("nan", std::numeric_limits<double>::quiet_NaN()),
                      realField("infinity", std::numeric_limits<double>::infinity()),
                      {"flag", [](KeyedArchiver &a, const QString &k) { a.encodeBool(true, k); }},
                      {"off", [](KeyedArchiver &a, const QString &k) { a.encodeBool(false, k); }},
                      {"rate", [](KeyedArchiver &a, const QString &k) { a.encodeFloat(0.3f, k); }},
                      objectField("boxed", ArchiveValue::fromArray({integer(-1), ArchiveValue::fromReal(0.5),
                                                                    ArchiveValue::fromBool(true), integer(5),
                                                                    ArchiveValue::fromReal(5),
                                                                    ArchiveValue::fromBool(false)}))}))},
        {"dates",
         root(ArchiveValue::fromArray(
             {ArchiveValue::fromDate(QDateTime::fromMSecsSinceEpoch(978307200500, QTimeZone::utc())),
              ArchiveValue::fromDate(QDateTime::fromMSecsSinceEpoch(-1, QTimeZone::utc())),
              ArchiveValue::fromDate(QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc())),
              ArchiveValue::fromDate(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()))}))},
        {"data",
         root(ArchiveValue::fromArray({ArchiveValue::fromData(QByteArray("")), ArchiveValue::fromData("same"),
                                       ArchiveValue::fromData("same"), ArchiveValue::fromData("m", "NSMutableData"),
                                       ArchiveValue::fromData(QByteArray(300, 'd'))}))},
        {"deep", root(nested(KeyedArchiver::maxDepth - 1))},
        {"cycle", root(ring(3))},
        {"top-scalars",
         [](KeyedArchiver &a) {
             // Top-level keys sit in "$top" next to root; "$version" and the value
             // "NSKeyedArchiver" match names the archive uses itself.
             a.encodeBool(true, "flag");
             a.encodeInteger(100000, "$version");
             a.encodeDouble(0.25, "ratio");
             a.encodeString(QStringLiteral("NSKeyedArchiver"), "name");
             // A null ArchiveValue is encoded under "nothing".
             a.encodeObject(ArchiveValue(), "nothing");
             a.encodeRootObject(text("NSKeyedArchiver"));
         }},
        {"wide-offsets",
         [](KeyedArchiver &a) {
             ArchiveValue::Array many;
             for (int i = 0; i < 300; ++i)
                 many.append(i % 2 ? integer(i) : text(QString::number(i)));
             // Written as UTF-16, this string alone takes 66000 bytes, so offsets into the object
             // table exceed 16 bits.
             many.append(text(QString(33000, QChar(0x4E2D))));
             a.encodeRootObject(ArchiveValue::fromArray(many));
         }},
        {"wide-references",
         [](KeyedArchiver &a) {
             ArchiveValue::Array many;
             // 70000 entries need more than 65536 object references; this row has no stored file
             // and is checked only against the general writer.
             for (int i = 0; i < 70000; ++i)
                 many.append(i % 2 ? integer(i) : text(QString::number(i)));
             a.encodeRootObject(ArchiveValue::fromArray(many));
         },
         false, false},
        {"nul-in-string", root(ArchiveValue::fromArray({text("fine"), text(QString::fromUtf16(u"a\0b", 3))})), true},
        {"nul-in-key", root(fields({integerField(QString::fromUtf16(u"k\0", 2), 1)})), true},
        {"too-deep", root(nested(KeyedArchiver::maxDepth + 1)), true},
    };
}

} // namespace

TEST(KeyedArchiver, bytesOfTrickyArchivesStayTheGeneralWritersBytes)
{
    ASSERT_TRUE(registered);
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.name);
        // A new archiver for each row, so no uniquing state carries over between rows.
        KeyedArchiver archiver;
        row.encode(archiver);
        const QByteArray data = archiver.finishEncoding();
        // failed() must match the row; a failing row must also give empty bytes, and the
        // comparisons are skipped for it.
        EXPECT_EQ(archiver.failed(), row.fails);
        if (row.fails) {
            EXPECT_TRUE(data.isEmpty());
            continue;
        }
        if (row.frozen) {
            // The stored file is named after the row, with a .bplist extension.
            const QByteArray golden = orvane::test::readFile(
                orvane::test::dataPath(QStringLiteral("archives/tricky/%1.bplist").arg(row.name)));
            ASSERT_FALSE(golden.isEmpty());
            EXPECT_TRUE(data == golden);
        }
        // Reading the bytes into a PropertyList tree and writing them with the general binary
        // writer must give the same bytes, for every row, frozen or not.
        const auto tree = PropertyList::fromBytes(data);
        ASSERT_TRUE(tree);
        EXPECT_TRUE(tree->toBinary() == data);
    }
}
