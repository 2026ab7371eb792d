/*
 * Tests KeyedArchiver and KeyedUnarchiver round trips over registered Coding classes. One subject
 * is a Node graph with a shared leaf, back references and a self-reference; the other is a Scalars
 * record holding each scalar kind. The archive from makeGoldenRoot is compared byte for byte with
 * a stored file, read back in XML form, damaged byte by byte, and inspected with Python's
 * plistlib. Decoding tests check that only named classes and their registered superclasses are
 * accepted, and that one refused object fails the whole decode. They also check that hand-built
 * archives with bad UIDs, missing keys, cycles or excess depth give no object.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Coding.h"
#include "platform/foundation/CodingRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace orvane::platform;

namespace {

// A small graph class: children hold their parent weakly, and a buddy weakly too
// (a node may be its own buddy; a strong reference would keep it alive forever).
class Node : public Coding
{
public:
    QString name;
    QList<std::shared_ptr<Node>> children;
    // Held weakly, so parent and child references form no shared_ptr cycle.
    std::weak_ptr<Node> parent;
    std::weak_ptr<Node> buddy;
    // Set when decodeObjectOfClass has already returned the parent inside initWithCoder, while
    // that parent is still being decoded.
    bool parentSeenDuringDecode = false;

    QString className() const override { return QStringLiteral("TestNode"); }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeString(name, "name");
        // An empty list is not encoded, and decoding the absent key then gives an empty array.
        if (!children.isEmpty()) {
            ArchiveValue::Array items;
            for (const auto &child : children)
                items.append(ArchiveValue::fromObject(child));
            // Written as NSMutableArray; the plistlib script checks this class chain in the stored
            // file.
            coder.encodeObject(ArchiveValue::fromArray(items, "NSMutableArray"), "children");
        }
        if (auto p = parent.lock())
            coder.encodeObject(p, "parent");
        if (auto b = buddy.lock())
            coder.encodeObject(b, "buddy");
    }
    bool initWithCoder(KeyedUnarchiver &coder) override
    {
        name = coder.decodeString("name");
        // Inside a child, the parent is still being decoded, and the decoder hands back that same
        // object, which closes the cycle instead of recursing.
        auto p = coder.decodeObjectOfClass<Node>("parent", "TestNode");
        parent = p;
        parentSeenDuringDecode = p != nullptr;
        buddy = coder.decodeObjectOfClass<Node>("buddy", "TestNode");
        // Only the array class and TestNode are named, so each element must be a node; a TestLeaf
        // passes through its registered chain.
        for (const ArchiveValue &item : coder.decodeObjectOfClasses("children", {"NSArray", "TestNode"}).toArray())
            children.append(item.objectAs<Node>());
        // A node named "refuse me" reports failure, which refusedObjectGivesNoObject uses to fail
        // a decode.
        return name != "refuse me";
    }
};

// A subclass accepted wherever "TestNode" is.
class Leaf : public Node
{
public:
    // Only className differs, so a Leaf encodes and decodes as a Node does, under its own class
    // name.
    QString className() const override { return QStringLiteral("TestLeaf"); }
};

// Scalars of every kind, and a record of which coder subclass it met.
class Scalars : public Coding
{
public:
    bool flag = false;
    qint64 count = 0;
    float rate = 0;
    double ratio = 0;
    QByteArray bytes;
    // Set only when decoding ran through a MarkedUnarchiver and the archive says a MarkedArchiver
    // wrote it.
    bool sawMarkedCoder = false;

    QString className() const override { return QStringLiteral("TestScalars"); }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    bool initWithCoder(KeyedUnarchiver &coder) override;
};

// Adds nothing; its type alone lets encodeWithCoder tell by dynamic_cast that the subclass
// instance reached it.
class MarkedArchiver : public KeyedArchiver
{
};

class MarkedUnarchiver : public KeyedUnarchiver
{
public:
    using KeyedUnarchiver::KeyedUnarchiver;
    // A field only the subclass has, checked during decoding to show that the object decoding it
    // is really a MarkedUnarchiver.
    QString context = QStringLiteral("context");
};

void Scalars::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeBool(flag, "flag");
    coder.encodeInteger(count, "count");
    coder.encodeFloat(rate, "rate");
    coder.encodeDouble(ratio, "ratio");
    coder.encodeData(bytes, "bytes");
    // "$marked" records whether the coder is a MarkedArchiver, so a reader can confirm which coder
    // wrote the archive.
    coder.encodeBool(dynamic_cast<MarkedArchiver *>(&coder) != nullptr, "$marked");
}

bool Scalars::initWithCoder(KeyedUnarchiver &coder)
{
    flag = coder.decodeBool("flag");
    count = coder.decodeInteger("count");
    rate = coder.decodeFloat("rate");
    ratio = coder.decodeDouble("ratio");
    bytes = coder.decodeData("bytes");
    const auto *marked = dynamic_cast<MarkedUnarchiver *>(&coder);
    // All three conditions must hold, so a plain unarchiver, or an archive from a plain archiver,
    // leaves the flag false.
    sawMarkedCoder = marked && marked->context == "context" && coder.decodeBool("$marked");
    return true;
}

// Each chain lists the most derived class first; TestLeaf names TestNode, so accepting TestNode
// also accepts a leaf.
const bool registered = [] {
    CodingRegistry::registerClass<Node>({"TestNode", "NSObject"});
    CodingRegistry::registerClass<Leaf>({"TestLeaf", "TestNode", "NSObject"});
    CodingRegistry::registerClass<Scalars>({"TestScalars", "NSObject"});
    return true;
}();

// root → a, b; a.buddy = b and b.buddy = b (b written once); a and b point back to root.
std::shared_ptr<Node> makeGraph()
{
    auto root = std::make_shared<Node>();
    auto a = std::make_shared<Node>();
    auto b = std::make_shared<Leaf>();
    root->name = "root";
    a->name = "a";
    b->name = "b";
    root->children = {a, b};
    a->parent = root;
    b->parent = root;
    a->buddy = b;
    // b is its own buddy, which is harmless because buddy is held weakly.
    b->buddy = b;
    return root;
}

ArchiveValue makeGoldenRoot(const std::shared_ptr<Node> &graph)
{
    // "again" refers to b a second time, so decoding must return the same object; the numbers
    // array repeats -7, which the plistlib check expects to be stored once.
    return ArchiveValue::fromDictionary({
        {"graph", ArchiveValue::fromObject(graph)},
        {"again", ArchiveValue::fromObject(graph->children.at(1))},
        {"date", ArchiveValue::fromDate(QDateTime::fromMSecsSinceEpoch(978307200500, QTimeZone::utc()))},
        {"data", ArchiveValue::fromData(QByteArray("\x01\x02", 2))},
        {"mutable", ArchiveValue::fromString("text", "NSMutableString")},
        {"numbers", ArchiveValue::fromArray({ArchiveValue::fromInteger(-7), ArchiveValue::fromReal(0.5),
                                             ArchiveValue::fromBool(true), ArchiveValue::fromInteger(-7)})},
    });
}

// The classes the golden root needs: its containers, scalar boxes and TestNode, which covers
// TestLeaf through the registry.
const QStringList goldenClasses{"NSDictionary", "NSArray", "NSString", "NSNumber", "NSData", "NSDate", "TestNode"};

void checkGraph(const ArchiveValue &root)
{
    const auto graph = root.toDictionary().value("graph").objectAs<Node>();
    ASSERT_TRUE(graph);
    ASSERT_EQ(graph->children.size(), 2);
    const auto a = graph->children.at(0);
    const auto b = graph->children.at(1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "a");
    EXPECT_EQ(b->name, "b");
    // b must come back as a Leaf, because the archive records its class as TestLeaf.
    EXPECT_TRUE(std::dynamic_pointer_cast<Leaf>(b));
    EXPECT_EQ(a->parent.lock(), graph);
    EXPECT_EQ(b->parent.lock(), graph);
    EXPECT_TRUE(a->parentSeenDuringDecode); // handed out before the parent finished decoding
    EXPECT_EQ(a->buddy.lock(), b);
    EXPECT_EQ(b->buddy.lock(), b);
    // "again" decodes to the very object decoded as b, not to an equal copy.
    EXPECT_EQ(root.toDictionary().value("again").object(), b);
}

// Builds a keyed archive by hand from its "$objects" and root UID.
QByteArray handArchive(const PropertyList::Array &objects, quint64 rootUid)
{
    // "$null" comes first, so the entries passed in start at UID 1.
    PropertyList::Array all{PropertyList::fromString("$null")};
    all.append(objects);
    return *PropertyList::fromDictionary({
                {"$archiver", PropertyList::fromString("NSKeyedArchiver")},
                {"$version", PropertyList::fromInteger(100000)},
                {"$top", PropertyList::fromDictionary({{"root", PropertyList::fromUid(rootUid)}})},
                {"$objects", PropertyList::fromArray(all)},
            })
                .toBinary();
}

// Builds the $classname and $classes pair that an archive claims for an object.
PropertyList classEntry(const QString &name, const QStringList &chain)
{
    PropertyList::Array classes;
    for (const QString &c : chain)
        classes.append(PropertyList::fromString(c));
    return PropertyList::fromDictionary(
        {{"$classname", PropertyList::fromString(name)}, {"$classes", PropertyList::fromArray(classes)}});
}

PropertyList uid(quint64 value)
{
    return PropertyList::fromUid(value);
}

} // namespace

TEST(KeyedArchiver, graphWithUniquingAndCycleRoundTrips)
{
    ASSERT_TRUE(registered);
    const auto graph = makeGraph();
    const QByteArray data = KeyedArchiver::archivedData(makeGoldenRoot(graph));
    ASSERT_FALSE(data.isEmpty());
    KeyedUnarchiver unarchiver(data);
    ASSERT_TRUE(unarchiver.isValid());
    // The root is decoded with the allowed classes named; failed() then shows that no step
    // reported an error.
    checkGraph(unarchiver.decodeRootObjectOfClasses(goldenClasses));
    EXPECT_FALSE(unarchiver.failed());
}

// An archive in the XML form reads as its binary form does.
TEST(KeyedArchiver, xmlFormReadsLikeTheBinaryForm)
{
    ASSERT_TRUE(registered);
    // The binary archive is parsed into a tree and written out again as XML.
    const auto archive = PropertyList::fromBytes(KeyedArchiver::archivedData(makeGoldenRoot(makeGraph())));
    ASSERT_TRUE(archive);
    const auto xml = archive->toBytes(PropertyList::Format::Xml);
    ASSERT_TRUE(xml && xml->startsWith("<?xml"));
    KeyedUnarchiver unarchiver(*xml);
    ASSERT_TRUE(unarchiver.isValid());
    checkGraph(unarchiver.decodeRootObjectOfClasses(goldenClasses));
    EXPECT_FALSE(unarchiver.failed());
}

// The archive structure is frozen: files written by earlier builds must stay readable,
// and the archiver must keep writing the same bytes.
TEST(KeyedArchiver, goldenFile)
{
    const QString path = orvane::test::dataPath("archives/graph.bplist");
    const QByteArray data = KeyedArchiver::archivedData(makeGoldenRoot(makeGraph()));
    // With ORVANE_UPDATE_GOLDEN set, the stored file is rewritten from the current bytes before
    // the comparison; without it, any byte change fails the test.
    if (qEnvironmentVariableIsSet("ORVANE_UPDATE_GOLDEN")) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    const QByteArray golden = orvane::test::readFile(path);
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(data, golden);
    const ArchiveValue root = KeyedUnarchiver::unarchivedObjectOfClasses(goldenClasses, golden);
    checkGraph(root);
    const auto dict = root.toDictionary();
    // The decoded date keeps its 500 ms fraction exactly.
    EXPECT_EQ(dict.value("date").toDate().toMSecsSinceEpoch(), 978307200500);
    EXPECT_EQ(dict.value("data").toData(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(dict.value("mutable").toString(), "text");
    EXPECT_EQ(dict.value("mutable").className(), "NSMutableString");
    EXPECT_EQ(dict.value("numbers").toArray().at(0).toInteger(), -7);
    EXPECT_EQ(dict.value("numbers").toArray().at(1).toReal(), 0.5);
    EXPECT_TRUE(dict.value("numbers").toArray().at(2).toBool());
    // Bit flips anywhere give a result or nothing, never a crash.
    for (qsizetype i = 0; i < golden.size(); ++i) {
        QByteArray damaged = golden;
        // Each byte in turn is XORed with 0x5a; the result is ignored, and only the absence of a
        // crash is checked.
        damaged[i] = char(damaged[i] ^ 0x5a);
        KeyedUnarchiver::unarchivedObjectOfClasses(goldenClasses, damaged);
    }
}

// Another reader of binary property lists sees the platform's archive structure.
TEST(KeyedArchiver, structureSeenByPlistlib)
{
    // The script follows UIDs through their .data into $objects. It asserts that the root is an
    // NSDictionary and that its "graph" value is a TestNode whose children carry the
    // NSMutableArray chain. It also asserts that a's parent is the graph, that both buddies are b,
    // that exactly one node is named "b", and that -7 appears once.
    const QString script = QStringLiteral(
        "import plistlib,sys\n"
        "a=plistlib.load(open(sys.argv[1],'rb'))\n"
        "assert a['$archiver']=='NSKeyedArchiver' and a['$version']==100000\n"
        "o=a['$objects']; assert o[0]=='$null'\n"
        "r=o[a['$top']['root'].data]\n"
        "assert o[r['$class'].data]['$classname']=='NSDictionary'\n"
        "keys=[o[k.data] for k in r['NS.keys']]; g=o[r['NS.objects'][keys.index('graph')].data]\n"
        "c=o[g['$class'].data]; assert c['$classname']=='TestNode' and c['$classes']==['TestNode','NSObject']\n"
        "kids=o[g['children'].data]; assert o[kids['$class'].data]['$classes']==['NSMutableArray','NSArray','NSObject']\n"
        "a_,b_=[o[u.data] for u in kids['NS.objects']]\n"
        "assert o[a_['parent'].data] is g and a_['buddy']==kids['NS.objects'][1] and b_['buddy']==kids['NS.objects'][1]\n"
        "assert sum(1 for x in o if isinstance(x,dict) and x.get('name') and o[x['name'].data]=='b')==1\n"
        "assert o.count(-7)==1\n");
    QProcess python;
    // Runs python3 from the PATH over the stored file rather than freshly written bytes, and fails
    // if the script exits nonzero.
    python.start("python3", {"-c", script, orvane::test::dataPath("archives/graph.bplist")});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

TEST(KeyedArchiver, scalarsDefaultsAndCoderSubclasses)
{
    auto scalars = std::make_shared<Scalars>();
    scalars->flag = true;
    scalars->count = -123456789012;
    scalars->rate = 0.33f;
    scalars->ratio = 0.1;
    // A NUL byte followed by "x", so the data carries an embedded NUL.
    scalars->bytes = QByteArray("\0x", 2);

    MarkedArchiver archiver;
    archiver.encodeRootObject(ArchiveValue::fromObject(scalars));
    // Encoded after the root, so "extra" becomes a top-level key next to root.
    archiver.encodeInteger(5, "extra");
    const QByteArray data = archiver.finishEncoding();
    // finishEncoding returns the same bytes that encodedData gives afterwards.
    ASSERT_EQ(data, archiver.encodedData());

    MarkedUnarchiver unarchiver(data);
    const auto back = unarchiver.decodeRootObjectOfClasses({"TestScalars"}).objectAs<Scalars>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->flag);
    EXPECT_EQ(back->count, -123456789012);
    EXPECT_EQ(back->rate, 0.33f);
    EXPECT_EQ(back->ratio, 0.1);
    EXPECT_EQ(back->bytes, QByteArray("\0x", 2));
    EXPECT_TRUE(back->sawMarkedCoder);

    // At the top level the keys are those of "$top"; missing keys give defaults.
    EXPECT_TRUE(unarchiver.containsValueForKey("extra"));
    EXPECT_EQ(unarchiver.decodeInteger("extra"), 5);
    EXPECT_FALSE(unarchiver.containsValueForKey("missing"));
    EXPECT_EQ(unarchiver.decodeInteger("missing"), 0);
    EXPECT_FALSE(unarchiver.decodeBool("missing"));
    EXPECT_EQ(unarchiver.decodeDouble("missing"), 0);
    EXPECT_TRUE(unarchiver.decodeString("missing").isNull());
    EXPECT_TRUE(unarchiver.decodeData("missing").isNull());
    EXPECT_TRUE(unarchiver.decodeObjectOfClasses("missing", {"NSString"}).isNull());
    EXPECT_FALSE(unarchiver.failed());
    // A float keeps single precision when read back as a double.
    KeyedUnarchiver plain(data);
    plain.decodeRootObjectOfClasses({"TestScalars"});
    // After finishDecoding the unarchiver answers with defaults: "extra", read as 5 above, now
    // gives 0.
    unarchiver.finishDecoding();
    EXPECT_EQ(unarchiver.decodeInteger("extra"), 0);

    KeyedArchiver floats;
    floats.encodeFloat(0.33f, "rate");
    KeyedUnarchiver readFloats(floats.finishEncoding());
    // 0.33f widened to double is 0.33000001311302185, which shows the value was stored in single
    // precision and not as the double 0.33.
    EXPECT_EQ(readFloats.decodeDouble("rate"), 0.33000001311302185);

    // A plain unarchiver is not the marked one.
    const auto plainBack = KeyedUnarchiver::unarchivedObjectOfClasses({"TestScalars"}, data).objectAs<Scalars>();
    ASSERT_TRUE(plainBack);
    EXPECT_FALSE(plainBack->sawMarkedCoder);
}

TEST(KeyedUnarchiver, acceptsOnlyTheNamedClasses)
{
    const auto graph = makeGraph();
    // The archive's root object is b, a TestLeaf.
    const QByteArray data = KeyedArchiver::archivedData(ArchiveValue::fromObject(graph->children.at(1)));
    struct Row { const char *name; QStringList classes; bool accepted; };
    // Acceptance follows the registered chain TestLeaf, TestNode, NSObject; naming none of these,
    // or naming nothing at all, refuses the object.
    const Row rows[] = {
        {"nominal: the class itself", {"TestLeaf"}, true},
        {"nominal: a superclass from the registry", {"TestNode"}, true},
        {"nominal: NSObject", {"NSObject"}, true},
        {"security: another class", {"NSString", "TestScalars"}, false},
        {"security: nothing", {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(!KeyedUnarchiver::unarchivedObjectOfClasses(row.classes, data).isNull(), row.accepted);
    }
    // A container is accepted only with all its elements.
    const QByteArray array = KeyedArchiver::archivedData(
        ArchiveValue::fromArray({ArchiveValue::fromString("x"), ArchiveValue::fromInteger(1)}, "NSMutableArray"));
    // An array of a string and a number decodes only when both NSString and NSNumber are named;
    // its NSMutableArray class is accepted under NSArray.
    EXPECT_EQ(KeyedUnarchiver::unarchivedObjectOfClasses({"NSArray", "NSString", "NSNumber"}, array).toArray().size(), 2);
    EXPECT_TRUE(KeyedUnarchiver::unarchivedObjectOfClasses({"NSArray", "NSString"}, array).isNull());
    EXPECT_TRUE(KeyedUnarchiver::unarchivedObjectOfClasses({"NSMutableDictionary"}, array).isNull());
}

TEST(KeyedUnarchiver, refusedObjectGivesNoObject)
{
    auto node = std::make_shared<Node>();
    node->name = "refuse me";
    const QByteArray data = KeyedArchiver::archivedData(
        ArchiveValue::fromArray({ArchiveValue::fromObject(node), ArchiveValue::fromString("ok")}));
    KeyedUnarchiver unarchiver(data);
    // The array's first element refuses itself, so the whole root decodes to null and failed() is
    // set, even though the string element was acceptable.
    EXPECT_TRUE(unarchiver.decodeRootObjectOfClasses({"NSArray", "NSString", "TestNode"}).isNull());
    EXPECT_TRUE(unarchiver.failed());
}

// Each of 200 nested arrays names its own class entry: the entries met while an
// array's elements are decoded must not move the one it is being read with.
TEST(KeyedUnarchiver, manyClassEntriesWhileNested)
{
    const int levels = 200;
    PropertyList::Array objects;
    for (int i = 0; i < levels; ++i) {
        // The array of level i sits at UID 2i + 1 and its class entry at 2i + 2. Each array's one
        // element is the next level, and the last level points at the string after all 400
        // entries, which is UID 401.
        const quint64 self = quint64(1 + 2 * i);
        objects.append(PropertyList::fromDictionary(
            {{"$class", uid(self + 1)},
             {"NS.objects", PropertyList::fromArray({uid(i + 1 < levels ? self + 2 : quint64(2 * levels + 1))})}}));
        objects.append(classEntry("NSArray", {"NSArray", "NSObject"}));
    }
    objects.append(PropertyList::fromString("innermost"));
    KeyedUnarchiver unarchiver(handArchive(objects, 1));
    ArchiveValue value = unarchiver.decodeRootObjectOfClasses({"NSArray", "NSString"});
    EXPECT_FALSE(unarchiver.failed());
    for (int i = 0; i < levels; ++i) {
        ASSERT_TRUE(value.isArray()) << i;
        EXPECT_EQ(value.className(), "NSArray");
        // Step into element 0 for the next level down.
        value = ArchiveValue(value.toArray().value(0));
    }
    EXPECT_EQ(value.toString(), "innermost");
}

TEST(KeyedUnarchiver, damagedArchivesGiveNoObject)
{
    const PropertyList nodeClass = classEntry("TestNode", {"TestNode", "NSObject"});
    const PropertyList arrayClass = classEntry("NSArray", {"NSArray", "NSObject"});
    const PropertyList dictClass = classEntry("NSDictionary", {"NSDictionary", "NSObject"});
    // Adds a $class UID to the given keys and wraps them as one archive object.
    const auto object = [](quint64 classUid, PropertyList::Dictionary keys) {
        keys.insert("$class", uid(classUid));
        return PropertyList::fromDictionary(keys);
    };
    // 300 arrays, each holding the next.
    PropertyList::Array deep;
    // Array i sits at UID i and holds UID i + 1, while the 300th holds UID 0, "$null"; all of them
    // share the class entry at UID 301.
    for (int i = 1; i <= 300; ++i)
        deep.append(object(301, {{"NS.objects", PropertyList::fromArray({uid(i < 300 ? i + 1 : 0)})}}));
    deep.append(arrayClass);

    struct Row { const char *name; QByteArray data; };
    // Examples: "root UID out of range" has no entries after "$null" yet points at 5; "array
    // contains itself" has UID 1 holding UID 1. In "cannot widen acceptance", the entry claims
    // TestScalars is a TestNode, but acceptance follows the registry, not the archive's list.
    const Row rows[] = {
        {"robustness: not a property list", "garbage"},
        {"robustness: not a keyed archive", *PropertyList::fromArray({PropertyList::fromInteger(1)}).toBinary()},
        {"robustness: root UID out of range", handArchive({}, 5)},
        {"robustness: root is not a UID", *PropertyList::fromDictionary({
             {"$archiver", PropertyList::fromString("NSKeyedArchiver")},
             {"$top", PropertyList::fromDictionary({{"root", PropertyList::fromInteger(1)}})},
             {"$objects", PropertyList::fromArray({PropertyList::fromString("$null"), PropertyList::fromString("x")})},
         }).toBinary()},
        {"robustness: class entry without $classname",
         handArchive({object(2, {}), PropertyList::fromDictionary({{"$classes", PropertyList::fromArray({})}})}, 1)},
        {"robustness: $class is not a UID",
         handArchive({PropertyList::fromDictionary({{"$class", PropertyList::fromInteger(2)}}), nodeClass}, 1)},
        {"robustness: $class out of range", handArchive({object(9, {})}, 1)},
        {"security: unknown class", handArchive({object(2, {}), classEntry("EvilClass", {"TestNode"})}, 1)},
        {"security: archive's $classes cannot widen acceptance",
         handArchive({object(2, {}), classEntry("TestScalars", {"TestScalars", "TestNode"})}, 1)},
        {"robustness: element UID out of range",
         handArchive({object(2, {{"NS.objects", PropertyList::fromArray({uid(77)})}}), arrayClass}, 1)},
        {"robustness: NS.objects missing", handArchive({object(2, {}), arrayClass}, 1)},
        {"robustness: array contains itself",
         handArchive({object(2, {{"NS.objects", PropertyList::fromArray({uid(1)})}}), arrayClass}, 1)},
        {"robustness: nesting too deep", handArchive(deep, 1)},
        {"robustness: dictionary key is not a string",
         handArchive({object(2, {{"NS.keys", PropertyList::fromArray({uid(3)})},
                                 {"NS.objects", PropertyList::fromArray({uid(3)})}}),
                      dictClass, PropertyList::fromInteger(1)},
                     1)},
        {"robustness: keys and objects differ in count",
         handArchive({object(2, {{"NS.keys", PropertyList::fromArray({})},
                                 {"NS.objects", PropertyList::fromArray({uid(0)})}}),
                      dictClass},
                     1)},
        {"robustness: entry of an unexpected type", handArchive({uid(1)}, 1)},
        {"robustness: date without a finite time",
         handArchive({object(2, {{"NS.time", PropertyList::fromReal(qInf())}}), classEntry("NSDate", {"NSDate"})}, 1)},
    };
    // TestScalars is not named, and EvilClass is not registered, so rows relying on either must
    // fail.
    const QStringList classes{"NSArray", "NSDictionary", "NSString", "NSNumber", "NSDate", "TestNode"};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        KeyedUnarchiver unarchiver(row.data);
        // Every row must give a null root and mark the unarchiver as failed.
        EXPECT_TRUE(unarchiver.decodeRootObjectOfClasses(classes).isNull());
        EXPECT_TRUE(unarchiver.failed());
    }
}

TEST(KeyedArchiver, nestingBeyondTheLimitFailsToEncode)
{
    ArchiveValue value = ArchiveValue::fromString("leaf");
    // Wraps the string in maxDepth + 1 arrays, one level past the limit.
    for (int i = 0; i < KeyedArchiver::maxDepth + 1; ++i)
        value = ArchiveValue::fromArray({value});
    KeyedArchiver archiver;
    archiver.encodeRootObject(value);
    // The whole encoding fails: the bytes are empty and failed() is set.
    EXPECT_TRUE(archiver.finishEncoding().isEmpty());
    EXPECT_TRUE(archiver.failed());
}

// A long string is one archive entry however often it is encoded, as a key or a value.
TEST(KeyedArchiver, equalLongStringsAreOneEntry)
{
    const QString text(5000, u'x');
    // sameText equals text character for character but is built separately; sameLength differs
    // only in its last character.
    const QString sameText = QString(4999, u'x') + u'x';
    const QString sameLength = QString(4999, u'x') + u'y';
    ArchiveValue::Dictionary dictionary;
    dictionary.insert(text, ArchiveValue::fromString(sameText));
    dictionary.insert(QStringLiteral("a"), ArchiveValue::fromString(sameLength));
    dictionary.insert(QStringLiteral("b"), ArchiveValue::fromString(text));
    const QByteArray data = KeyedArchiver::archivedData(ArchiveValue::fromDictionary(dictionary));
    const auto archive = PropertyList::fromBytes(data);
    ASSERT_TRUE(archive);
    int longEntries = 0;
    const PropertyList objects = archive->value("$objects");
    for (const PropertyList &entry : *objects.asArray())
        longEntries += entry.isString() && entry.toString().size() == 5000;
    // text as a key and sameText and text as values share one entry, and sameLength makes the
    // second, so there are two.
    EXPECT_EQ(longEntries, 2);
    // The dictionary read back equals the one written, keys and values included.
    EXPECT_EQ(KeyedUnarchiver::unarchivedObjectOfClasses({"NSDictionary", "NSString"}, data).toDictionary(), dictionary);
}
