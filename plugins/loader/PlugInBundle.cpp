/*
 * Loads a plug-in library named by an XML property-list descriptor and makes instances and
 * interfaces from its factories. load reads the descriptor, opens the library beside it, resolves
 * each factory symbol and records which factories make each plug-in type, keeping every UUID in
 * canonical upper-case text so the descriptor's spelling does not matter. createInstance tries a
 * type's factories in order; queryInterface and release go through the unknown-interface table
 * every instance begins with. The destructor closes the library only when the registry shows no
 * live instance of any of its factories.
 */
#include "loader/PlugInBundle.h"

#include "platform/documents/DocumentTypeRegistry.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace orvane::plugins {

using platform::PropertyList;

namespace {

void fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
}

/// The canonical upper-case form of a UUID text; empty when it is not one.
QString canonicalUuid(const QString &text)
{
    OVUUIDRef uuid = OVUUIDCreateFromString(text.toUtf8().constData());
    if (!uuid)
        return QString();
    char buffer[37];
    OVUUIDGetString(uuid, buffer);
    OVUUIDRelease(uuid);
    return QString::fromLatin1(buffer);
}

// An instance points at a pointer to its table, whose first slots are the unknown interface.
OVUnknownInterface *unknownOf(void *instance) { return *static_cast<OVUnknownInterface **>(instance); }

} // namespace

PlugInBundle::~PlugInBundle()
{
    if (!m_library)
        return;
    // Each factory ID is looked up in the process-wide registry that the plug-ins update; a single
    // live instance leaves the library open when the bundle goes away.
    for (const auto &[factory, function] : m_factories) {
        OVUUIDRef factoryID = OVUUIDCreateFromString(factory.toLatin1().constData());
        const uint32_t live = OVPlugInInstanceCountForFactory(factoryID);
        OVUUIDRelease(factoryID);
        if (live > 0)
            return; // its code is still in use
    }
    dlclose(m_library);
}

QString PlugInBundle::plugInFolder()
{
    // Resolved from the running program's folder: a program in .../bin looks in
    // .../lib/orvane/plugins.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/orvane/plugins")).absolutePath();
}

QString PlugInBundle::descriptorPath(const QString &name)
{
    return plugInFolder() + QLatin1Char('/') + name + QStringLiteral(".plist");
}

std::unique_ptr<PlugInBundle> PlugInBundle::load(const QString &descriptorPath, QString *error)
{
    const std::optional<PropertyList> descriptor = PropertyList::readFile(descriptorPath);
    if (!descriptor || !descriptor->isDictionary()) {
        fail(error, QStringLiteral("%1 is not a plug-in descriptor.").arg(descriptorPath));
        return nullptr;
    }
    // The library must sit beside its descriptor: a descriptor cannot make the
    // host load code from anywhere else.
    const QString executable = descriptor->value(QStringLiteral("OVPlugInExecutable")).toString();
    // Only a bare file name passes: any slash, "." or ".." is refused, so the path built below
    // stays in the descriptor's folder.
    if (executable.isEmpty() || executable.contains(QLatin1Char('/')) || executable == u".."
        || executable == u".") {
        fail(error, QStringLiteral("%1 names no library beside it.").arg(descriptorPath));
        return nullptr;
    }
    const QString libraryPath = QFileInfo(descriptorPath).absoluteDir().filePath(executable);

    std::unique_ptr<PlugInBundle> bundle(new PlugInBundle);
    // RTLD_NOW resolves every symbol at load, so a library with an unresolved symbol fails here
    // rather than later; RTLD_LOCAL keeps its symbols out of the global namespace.
    bundle->m_library = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!bundle->m_library) {
        fail(error, QStringLiteral("%1 cannot be loaded: %2").arg(libraryPath, QString::fromLocal8Bit(dlerror())));
        return nullptr;
    }

    const PropertyList::Dictionary factories = descriptor->value(QStringLiteral("OVPlugInFactories")).toDictionary();
    for (auto it = factories.cbegin(); it != factories.cend(); ++it) {
        const QString factoryID = canonicalUuid(it.key());
        const QByteArray symbol = it.value().toString().toUtf8();
        // A malformed factory UUID or an empty symbol name fails the whole load, just as a symbol
        // missing from the library does.
        void *function = factoryID.isEmpty() || symbol.isEmpty() ? nullptr : dlsym(bundle->m_library, symbol.constData());
        if (!function) {
            fail(error, QStringLiteral("%1: the factory %2 cannot be found.").arg(libraryPath, it.key()));
            // Returning destroys the bundle, whose destructor closes the opened library unless a
            // factory already recorded has live instances.
            return nullptr;
        }
        bundle->m_factories[factoryID] = reinterpret_cast<OVPlugInFactoryFunction>(function);
    }
    const PropertyList::Dictionary types = descriptor->value(QStringLiteral("OVPlugInTypes")).toDictionary();
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        QStringList factoryIDs;
        for (const PropertyList &factory : it.value().toArray())
            factoryIDs.append(canonicalUuid(factory.toString()));
        bundle->m_types[canonicalUuid(it.key())] = factoryIDs;
    }
    for (const PropertyList &type : descriptor->value(QStringLiteral("OVContentTypes")).toArray()) {
        if (type.isString())
            bundle->m_contentTypes.append(type.toString());
    }
    return bundle;
}

bool PlugInBundle::handlesContentType(const QString &type) const
{
    const auto registry = platform::DocumentTypeRegistry::standard();
    for (const QString &declared : m_contentTypes) {
        if (registry->conformsTo(type, declared))
            return true;
    }
    return false;
}

QString PlugInBundle::contentTypeOfFile(const QString &path, QString *error)
{
    // Pipes and devices are never read: one could hold the reader forever.
    const QFileInfo file(path);
    if (!file.isFile()) {
        fail(error, file.exists() ? QStringLiteral("%1 is not a regular file.").arg(path)
                                  : QStringLiteral("%1 does not exist.").arg(path));
        return QString();
    }
    platform::Error typeError;
    const QString type = platform::DocumentTypeRegistry::standard()->readableTypeForFile(path, &typeError);
    if (type.isEmpty())
        fail(error, QStringLiteral("%1 is of no known type.").arg(path));
    return type;
}

void *PlugInBundle::createInstance(const char *typeID) const
{
    const auto type = m_types.find(canonicalUuid(QString::fromLatin1(typeID)));
    if (type == m_types.end())
        return nullptr;
    OVUUIDRef typeUuid = OVUUIDCreateFromString(typeID);
    void *instance = nullptr;
    for (const QString &factoryID : type->second) {
        const auto factory = m_factories.find(factoryID);
        // The first factory, in descriptor order, that returns an instance wins; later ones are
        // not asked.
        if (factory != m_factories.end() && (instance = factory->second(nullptr, typeUuid)))
            break;
    }
    OVUUIDRelease(typeUuid);
    return instance;
}

void *PlugInBundle::queryInterface(void *instance, const char *interfaceID)
{
    if (!instance)
        return nullptr;
    OVUUIDRef uuid = OVUUIDCreateFromString(interfaceID);
    if (!uuid)
        return nullptr;
    const OVUUIDBytes bytes = OVUUIDGetUUIDBytes(uuid);
    OVUUIDRelease(uuid);
    void *interface = nullptr;
    // Any result other than OV_S_OK, OV_E_NOINTERFACE included, gives null.
    if (unknownOf(instance)->QueryInterface(instance, bytes, &interface) != OV_S_OK)
        return nullptr;
    return interface;
}

void *PlugInBundle::createInterface(const char *typeID, const char *interfaceID) const
{
    void *instance = createInstance(typeID);
    // A null instance gives a null interface.
    void *interface = queryInterface(instance, interfaceID);
    // The creation reference is dropped after the query: on success the interface holds only the
    // query's reference, and on failure this release ends the instance.
    release(instance);
    return interface;
}

void PlugInBundle::release(void *instance)
{
    if (instance)
        unknownOf(instance)->Release(instance);
}

} // namespace orvane::plugins
