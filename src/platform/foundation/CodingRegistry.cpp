/*
 * Maps archived class names to their superclass chains and, for classes registered at run time, to
 * factories that make empty objects for decoding. A fixed table of built-in names is consulted
 * first, and registration cannot replace it. Registered entries live in one process-wide hash
 * guarded by a mutex, so lookups and registration may come from several threads.
 */
#include "CodingRegistry.h"

#include "Coding.h"

#include <QHash>
#include <QMutex>

namespace orvane::platform {

namespace {

struct Entry {
    QStringList chain;
    CodingRegistry::Factory factory;
};

struct Registry {
    QMutex mutex;
    QHash<QString, Entry> entries;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

const QHash<QString, QStringList> &builtInChains()
{
    static const QHash<QString, QStringList> chains = [] {
        const QString object = QStringLiteral("NSObject");
        QHash<QString, QStringList> c;
        c.insert(object, {object});
        c.insert(QStringLiteral("NSString"), {QStringLiteral("NSString"), object});
        c.insert(QStringLiteral("NSMutableString"),
                 {QStringLiteral("NSMutableString"), QStringLiteral("NSString"), object});
        c.insert(QStringLiteral("NSNumber"), {QStringLiteral("NSNumber"), QStringLiteral("NSValue"), object});
        c.insert(QStringLiteral("NSData"), {QStringLiteral("NSData"), object});
        c.insert(QStringLiteral("NSMutableData"), {QStringLiteral("NSMutableData"), QStringLiteral("NSData"), object});
        c.insert(QStringLiteral("NSDate"), {QStringLiteral("NSDate"), object});
        c.insert(QStringLiteral("NSArray"), {QStringLiteral("NSArray"), object});
        c.insert(QStringLiteral("NSMutableArray"),
                 {QStringLiteral("NSMutableArray"), QStringLiteral("NSArray"), object});
        c.insert(QStringLiteral("NSDictionary"), {QStringLiteral("NSDictionary"), object});
        c.insert(QStringLiteral("NSMutableDictionary"),
                 {QStringLiteral("NSMutableDictionary"), QStringLiteral("NSDictionary"), object});
        return c;
    }();
    return chains;
}

} // namespace

bool CodingRegistry::registerClass(const QStringList &classChain, Factory factory)
{
    // A chain is keyed by its first name. An empty chain, an empty first name, a missing factory
    // or a built-in name is refused, while registering the same name again replaces the earlier
    // entry.
    if (classChain.isEmpty() || classChain.first().isEmpty() || !factory || isBuiltIn(classChain.first()))
        return false;
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.entries.insert(classChain.first(), Entry{classChain, std::move(factory)});
    return true;
}

bool CodingRegistry::isRegistered(const QString &className)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Built-in names are not in this hash, so for them this returns false.
    return r.entries.contains(className);
}

QStringList CodingRegistry::classChain(const QString &className)
{
    // Built-in chains are returned without taking the lock; a name that is neither built in nor
    // registered gives an empty list.
    if (const auto it = builtInChains().constFind(className); it != builtInChains().constEnd())
        return it.value();
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.entries.constFind(className);
    return it == r.entries.constEnd() ? QStringList() : it->chain;
}

bool CodingRegistry::isKindOf(const QString &className, const QString &ancestor)
{
    // A name counts as a kind of itself even when unknown; NSMutableString is a kind of NSString
    // through its built-in chain.
    return className == ancestor || classChain(className).contains(ancestor);
}

CodingRegistry::Factory CodingRegistry::factory(const QString &className)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.entries.constFind(className);
    // Returns a copy of the factory so it can be called after the lock is released; built-in names
    // have no factory.
    return it == r.entries.constEnd() ? Factory() : it->factory;
}

std::shared_ptr<Coding> CodingRegistry::make(const QString &className)
{
    // Called outside the lock: a factory may itself consult the registry.
    const Factory made = factory(className);
    return made ? made() : nullptr;
}

bool CodingRegistry::isBuiltIn(const QString &className)
{
    return builtInChains().contains(className);
}

} // namespace orvane::platform
