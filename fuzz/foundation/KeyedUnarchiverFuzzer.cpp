// Decoding a keyed archive of arbitrary bytes, with our own classes registered,
// must never crash, hang or allocate without bound.
#include "platform/foundation/Coding.h"
#include "platform/foundation/CodingRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <cstdint>
#include <memory>
#include <vector>

using namespace orvane::platform;

namespace {

// A class that decodes every kind of key, refers to others of its class (so
// cycles and shared objects are exercised) and encodes back what it read.
class FuzzNode : public Coding, public std::enable_shared_from_this<FuzzNode>
{
public:
    QString name;
    qint64 count = 0;
    double ratio = 0;
    std::shared_ptr<FuzzNode> child;
    std::weak_ptr<FuzzNode> parent;
    ArchiveValue any;

    QString className() const override { return QStringLiteral("FuzzNode"); }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeString(name, QStringLiteral("name"));
        coder.encodeInteger(count, QStringLiteral("count"));
        coder.encodeDouble(ratio, QStringLiteral("ratio"));
        coder.encodeObject(child, QStringLiteral("child"));
        coder.encodeObject(any, QStringLiteral("any"));
    }
    // Every decoded node, so that the strong cycles a hostile archive can form
    // are broken after each input (they would otherwise show up as leaks).
    static std::vector<std::shared_ptr<FuzzNode>> &decoded()
    {
        static std::vector<std::shared_ptr<FuzzNode>> nodes;
        return nodes;
    }
    bool initWithCoder(KeyedUnarchiver &coder) override
    {
        decoded().push_back(shared_from_this());
        name = coder.decodeString(QStringLiteral("name"));
        count = coder.decodeInteger(QStringLiteral("count"));
        ratio = coder.decodeDouble(QStringLiteral("ratio"));
        coder.decodeBool(QStringLiteral("flag"));
        coder.decodeFloat(QStringLiteral("rate"));
        coder.decodeData(QStringLiteral("data"));
        coder.containsValueForKey(QStringLiteral("child"));
        child = coder.decodeObjectOfClass<FuzzNode>(QStringLiteral("child"), QStringLiteral("FuzzNode"));
        parent = coder.decodeObjectOfClass<FuzzNode>(QStringLiteral("parent"), QStringLiteral("FuzzNode"));
        any = coder.decodeObjectOfClasses(QStringLiteral("any"), allClasses());
        return count >= 0;
    }
    static QStringList allClasses()
    {
        return {QStringLiteral("NSArray"), QStringLiteral("NSDictionary"), QStringLiteral("NSString"),
                QStringLiteral("NSNumber"), QStringLiteral("NSData"), QStringLiteral("NSDate"),
                QStringLiteral("FuzzNode")};
    }
};

const bool registered = CodingRegistry::registerClass<FuzzNode>({QStringLiteral("FuzzNode"), QStringLiteral("NSObject")});

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)registered;
    KeyedUnarchiver unarchiver(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const ArchiveValue root = unarchiver.decodeRootObjectOfClasses(FuzzNode::allClasses());
    unarchiver.decodeObjectOfClasses(QStringLiteral("other"), {QStringLiteral("NSObject")});
    unarchiver.finishDecoding();
    // Whatever was read can be written again (cycles included).
    KeyedArchiver::archivedData(root);
    for (const auto &node : FuzzNode::decoded()) {
        node->child.reset();
        node->any = ArchiveValue();
    }
    FuzzNode::decoded().clear();
    return 0;
}
