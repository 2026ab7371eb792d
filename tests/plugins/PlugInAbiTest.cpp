// The plug-ins' binary interface as a host meets it: factories by type,
// interfaces by identifier, reference counts and the instances registered with
// their factory.
#include "PlugInTestSupport.h"

#include "indexer/MetadataImporterPlugin.h"
#include "loader/PlugInBundle.h"
#include "previewer/QuickLookGeneratorPlugin.h"

#include <functional>
#include <thread>
#include <vector>

namespace orvane::test {
namespace {

using plugins::PlugInBundle;

// One plug-in library as the ABI tests see it: file, factory symbol, the type it makes, its
// interface and the factory identifier its instances register under.
struct PlugInCase {
    const char *name;
    const char *library;
    const char *factorySymbol;
    const char *typeID;
    const char *interfaceID;
    const char *factoryID;
    int interfaceSlots; // the table's slots, the four unknown ones included
    // Whether the instance answers the unknown-interface query; the tests also use it to pick the
    // other plug-in's type and interface.
    bool servesUnknown;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PlugInCase &c, std::ostream *out)
{
    *out << c.name;
}

// One case each for the previewer and the indexer; every TEST_P below runs once per case.
const PlugInCase plugIns[] = {
    {"previewer", "OrvanePreviewer.so", "QuickLookGeneratorPluginFactory", OV_PREVIEW_GENERATOR_TYPE_ID,
     OV_PREVIEW_GENERATOR_CALLBACKS_INTERFACE_ID, "EFD35972-BBEF-456C-9309-A7B62DE74B2B", 8, false},
    {"indexer", "OrvaneIndexer.so", "MetadataImporterPluginFactory", OV_METADATA_IMPORTER_TYPE_ID,
     OV_METADATA_IMPORTER_INTERFACE_ID, "03247F2E-55F1-41D0-9F94-2CA3EB8E3A51", 5, true},
};

class PlugInAbiTest : public ::testing::TestWithParam<PlugInCase> {};

TEST_P(PlugInAbiTest, FactoryMakesOnlyItsTypeAndRegistersEachInstance)
{
    const PlugInCase &c = GetParam();
    LoadedPlugIn plugIn(QString::fromLatin1(c.library), c.factorySymbol);
    ASSERT_TRUE(plugIn.isLoaded());

    // The factory must refuse the other plug-in's type, an interface identifier passed as a type,
    // and null.
    for (const char *other : {OV_PREVIEW_GENERATOR_TYPE_ID, OV_METADATA_IMPORTER_TYPE_ID, OV_IUNKNOWN_INTERFACE_ID}) {
        if (qstrcmp(other, c.typeID) != 0) {
            EXPECT_EQ(plugIn.create(other), nullptr) << other;
        }
    }
    EXPECT_EQ(plugIn.create(nullptr), nullptr);

    // A baseline, so the checks count only the instances this test creates.
    const uint32_t before = instanceCount(c.factoryID);
    void *instance = plugIn.create(c.typeID);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instanceCount(c.factoryID), before + 1);
    void *second = plugIn.create(c.typeID);
    EXPECT_NE(second, instance);
    EXPECT_EQ(instanceCount(c.factoryID), before + 2);

    // The unknown interface's reserved first slot is null.
    EXPECT_EQ(unknownOf(instance)->_reserved, nullptr);
    // Each instance starts with one reference; the release that takes it to 0 also removes it from
    // its factory's count.
    EXPECT_EQ(unknownOf(instance)->Release(instance), 0u);
    EXPECT_EQ(unknownOf(second)->Release(second), 0u);
    EXPECT_EQ(instanceCount(c.factoryID), before);
}

TEST_P(PlugInAbiTest, InterfacesByIdentifier)
{
    const PlugInCase &c = GetParam();
    LoadedPlugIn plugIn(QString::fromLatin1(c.library), c.factorySymbol);
    void *instance = plugIn.create(c.typeID);
    ASSERT_NE(instance, nullptr);

    // Sentinel out-pointer, so the test can see that a refusal writes null back.
    void *out = reinterpret_cast<void *>(0x1);
    EXPECT_EQ(queryInterface(instance, "01234567-89AB-CDEF-0123-456789ABCDEF", &out), OV_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // The other plug-in's interface is refused as well.
    const char *foreign = c.servesUnknown ? OV_PREVIEW_GENERATOR_CALLBACKS_INTERFACE_ID
                                          : OV_METADATA_IMPORTER_INTERFACE_ID;
    out = reinterpret_cast<void *>(0x1);
    EXPECT_EQ(queryInterface(instance, foreign, &out), OV_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    // The unknown interface: the importer serves it, the generator refuses it.
    out = reinterpret_cast<void *>(0x1);
    const OVResult unknown = queryInterface(instance, OV_IUNKNOWN_INTERFACE_ID, &out);
    if (c.servesUnknown) {
        EXPECT_EQ(unknown, OV_S_OK);
        EXPECT_EQ(out, instance);
        // The successful query added a reference; releasing it returns the count to 1.
        EXPECT_EQ(unknownOf(instance)->Release(instance), 1u);
    } else {
        EXPECT_EQ(unknown, OV_E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }

    // The plug-in's own interface: the instance itself, one more reference, every slot filled.
    void *interface = nullptr;
    ASSERT_EQ(queryInterface(instance, c.interfaceID, &interface), OV_S_OK);
    EXPECT_EQ(interface, instance);
    // The instance's first pointer is its function table: slot 0 is null and every later slot is
    // filled; the message numbers slots from 1.
    void *const *table = *static_cast<void *const **>(interface);
    EXPECT_EQ(table[0], nullptr);
    for (int slot = 1; slot < c.interfaceSlots; ++slot)
        EXPECT_NE(table[slot], nullptr) << "slot " << slot + 1;
    // The first release drops the query's reference and the second drops the one from creation.
    EXPECT_EQ(unknownOf(instance)->Release(instance), 1u);
    EXPECT_EQ(unknownOf(instance)->Release(instance), 0u);
}

TEST_P(PlugInAbiTest, ReferenceCountsHoldAcrossThreads)
{
    const PlugInCase &c = GetParam();
    LoadedPlugIn plugIn(QString::fromLatin1(c.library), c.factorySymbol);
    void *instance = plugIn.create(c.typeID);
    ASSERT_NE(instance, nullptr);
    OVUnknownInterface *unknown = unknownOf(instance);
    // Creation leaves 1, so AddRef returns 2.
    EXPECT_EQ(unknown->AddRef(instance), 2u);
    EXPECT_EQ(unknown->Release(instance), 1u);

    constexpr int threads = 8;
    constexpr int rounds = 20000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Eight workers each run 20000 balanced rounds of AddRef, query with release, and Release.
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                unknown->AddRef(instance);
                void *interface = nullptr;
                if (queryInterface(instance, c.interfaceID, &interface) == OV_S_OK)
                    unknown->Release(interface);
                unknown->Release(instance);
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    // Lost updates would leave a count other than the one reference held.
    EXPECT_EQ(unknown->AddRef(instance), 2u);
    EXPECT_EQ(unknown->Release(instance), 1u);
    // The instance stays registered until its last reference goes.
    EXPECT_EQ(instanceCount(c.factoryID), 1u);
    EXPECT_EQ(unknown->Release(instance), 0u);
    EXPECT_EQ(instanceCount(c.factoryID), 0u);
}

/// Calls the exported "Alloc<type>" of `plugIn` through its own signature;
/// `dealloc` gets the matching "Dealloc<type>" call. Null when either is missing.
template <class Instance>
Instance *allocate(const LoadedPlugIn &plugIn, const QByteArray &type, OVUUIDRef factory,
                   std::function<void()> &dealloc)
{
    using Alloc = Instance *(*)(OVUUIDRef);
    using Dealloc = void (*)(Instance *);
    // Both functions are looked up by name built from `type`; Alloc takes the factory's UUID.
    const auto alloc = reinterpret_cast<Alloc>(plugIn.symbol(("Alloc" + type).constData()));
    const auto release = reinterpret_cast<Dealloc>(plugIn.symbol(("Dealloc" + type).constData()));
    if (!alloc || !release)
        return nullptr;
    Instance *instance = alloc(factory);
    // Captures the instance so the caller can free it without naming its type.
    dealloc = [release, instance] { release(instance); };
    return instance;
}

TEST_P(PlugInAbiTest, AllocAndDeallocAreExported)
{
    const PlugInCase &c = GetParam();
    LoadedPlugIn plugIn(QString::fromLatin1(c.library), c.factorySymbol);
    OVUUIDRef factory = OVUUIDCreateFromString(c.factoryID);
    std::function<void()> dealloc;
    void *instance = nullptr;
    if (c.servesUnknown)
        instance = allocate<MetadataImporterPluginType>(plugIn, "MetadataImporterPluginType", factory, dealloc);
    else
        instance = allocate<QuickLookGeneratorPluginType>(plugIn, "QuickLookGeneratorPluginType", factory, dealloc);
    // Released right after Alloc; the count check below depends on the instance's own reference,
    // not this one.
    OVUUIDRelease(factory); // the instance holds its own reference
    ASSERT_TRUE(instance && dealloc);
    EXPECT_EQ(instanceCount(c.factoryID), 1u);
    // Alloc starts the count at 1; dealloc removes the instance even with two references held.
    EXPECT_EQ(unknownOf(instance)->AddRef(instance), 2u);
    dealloc();
    EXPECT_EQ(instanceCount(c.factoryID), 0u);
}

TEST_P(PlugInAbiTest, DescriptorLeadsTheHostToTheFactory)
{
    const PlugInCase &c = GetParam();
    // Drops ".so" to find the descriptor, e.g. "OrvaneIndexer" + ".plist".
    const QString name = QString::fromLatin1(c.library).chopped(3);
    QString error;
    const auto bundle = PlugInBundle::load(plugInPath(name + QStringLiteral(".plist")), &error);
    ASSERT_TRUE(bundle) << qPrintable(error);
    EXPECT_EQ(bundle->contentTypes(),
              QStringList({QStringLiteral("com.quillfen.orvane.orvane"), QStringLiteral("com.marrowby.penlark.penlark")}));
    EXPECT_TRUE(bundle->handlesContentType(QStringLiteral("com.marrowby.penlark.penlark")));
    EXPECT_FALSE(bundle->handlesContentType(QStringLiteral("public.rtf")));

    // The bundle refuses to create the other plug-in's type.
    EXPECT_EQ(bundle->createInstance(c.servesUnknown ? OV_PREVIEW_GENERATOR_TYPE_ID : OV_METADATA_IMPORTER_TYPE_ID),
              nullptr);
    void *instance = bundle->createInstance(c.typeID);
    ASSERT_NE(instance, nullptr);
    void *interface = PlugInBundle::queryInterface(instance, c.interfaceID);
    EXPECT_EQ(interface, instance);
    // Releases the query's reference and then the creation's, leaving no instance registered.
    PlugInBundle::release(interface);
    PlugInBundle::release(instance);
    EXPECT_EQ(instanceCount(c.factoryID), 0u);
}

// Names each instantiation "previewer" or "indexer".
INSTANTIATE_TEST_SUITE_P(PlugIns, PlugInAbiTest, ::testing::ValuesIn(plugIns),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PlugInBundleTest, DescriptorsCannotLoadCodeFromElsewhere)
{
    // Executables given as an absolute path, a parent folder, an empty name or a missing file;
    // each load must return null with an error message.
    QTemporaryDir folder;
    const struct {
        const char *name;
        QByteArray executable;
    } rows[] = {
        {"robustness: a path", "/usr/lib/x86_64-linux-gnu/libz.so.1"},
        {"robustness: a parent folder", "../OrvaneIndexer.so"},
        {"robustness: no library", ""},
        {"robustness: missing library", "Missing.so"},
    };
    for (const auto &row : rows) {
        const QString descriptor = folder.filePath(QStringLiteral("Plug.plist"));
        QFile file(descriptor);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A minimal descriptor holding only the executable key.
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                   "<key>OVPlugInExecutable</key><string>" + row.executable + "</string></dict></plist>");
        file.close();
        QString error;
        EXPECT_EQ(PlugInBundle::load(descriptor, &error), nullptr) << row.name;
        EXPECT_FALSE(error.isEmpty()) << row.name;
    }
}

TEST(PlugInHostTest, UuidsParseCompareAndPrint)
{
    OVUUIDRef upper = OVUUIDCreateFromString("865AF5E0-6D30-4345-951B-D37105754F2D");
    OVUUIDRef lower = OVUUIDCreateFromString("865af5e0-6d30-4345-951b-d37105754f2d");
    ASSERT_TRUE(upper && lower);
    // The hex digits are read case-insensitively.
    EXPECT_TRUE(OVUUIDEqual(upper, lower));
    // Bytes follow the text order: the first from its first two digits, the last from its final
    // two.
    EXPECT_EQ(OVUUIDGetUUIDBytes(upper).bytes[0], 0x86);
    EXPECT_EQ(OVUUIDGetUUIDBytes(upper).bytes[15], 0x2D);
    // 36 characters plus the terminator; printing gives uppercase even for a UUID parsed from
    // lowercase.
    char text[37];
    OVUUIDGetString(lower, text);
    EXPECT_STREQ(text, "865AF5E0-6D30-4345-951B-D37105754F2D");
    OVUUIDRef copy = OVUUIDCreateFromUUIDBytes(OVUUIDGetUUIDBytes(upper));
    EXPECT_TRUE(OVUUIDEqual(copy, upper));
    // Retain returns the same reference, so two releases balance the retain and the creation.
    EXPECT_EQ(OVUUIDRetain(copy), copy);
    OVUUIDRelease(copy);
    OVUUIDRelease(copy);
    OVUUIDRelease(upper);
    OVUUIDRelease(lower);
    // Rejects empty, one digit short, a wrong separator, a non-hex digit and one digit too many.
    for (const char *bad : {"", "865AF5E0-6D30-4345-951B-D37105754F2", "865AF5E0_6D30-4345-951B-D37105754F2D",
                            "865AF5E0-6D30-4345-951B-D37105754F2G", "865AF5E0-6D30-4345-951B-D37105754F2D0"})
        EXPECT_EQ(OVUUIDCreateFromString(bad), nullptr) << bad;
    EXPECT_EQ(OVUUIDCreateFromString(nullptr), nullptr);
}

} // namespace
} // namespace orvane::test
