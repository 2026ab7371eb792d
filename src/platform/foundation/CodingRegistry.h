#pragma once
// The decoding registry: archived class name → the factory making an empty
// object of that class, and the class chain used to check what a decode site
// accepts. Only registered classes (and the built-in value classes) are ever
// instantiated from an archive.
//
// Register at start-up or from code that is certainly linked (a static
// initialiser alone in a file of a static library may be dropped by the linker).
// Thread-safe.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvane::platform {

class Coding;

class CodingRegistry
{
public:
    using Factory = std::function<std::shared_ptr<Coding>()>;

    /// Registers classChain.first() with its chain (the class, then its
    /// superclasses, ending with "NSObject"). A later registration of the same
    /// name replaces the earlier one. The built-in value classes ("NSString",
    /// "NSArray", …) cannot be registered: returns false.
    static bool registerClass(const QStringList &classChain, Factory factory);
    template <class T> static bool registerClass(const QStringList &classChain)
    {
        return registerClass(classChain, [] { return std::make_shared<T>(); });
    }

    static bool isRegistered(const QString &className);
    /// The chain of a registered or built-in class; empty when unknown.
    static QStringList classChain(const QString &className);
    /// True when className is ancestor or registered (or built in) with ancestor in its chain.
    static bool isKindOf(const QString &className, const QString &ancestor);
    /// A new empty object of a registered class; null for unknown names.
    static std::shared_ptr<Coding> make(const QString &className);
    /// The factory of a registered class (empty for unknown names), for callers making many.
    static Factory factory(const QString &className);
    /// True for the value classes the archiver handles itself.
    static bool isBuiltIn(const QString &className);
};

} // namespace orvane::platform
