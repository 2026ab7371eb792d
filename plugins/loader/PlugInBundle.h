#pragma once
// A plug-in as a host loads it: its descriptor (an XML property list) names the
// library beside it, the factory function of each factory UUID, the factories
// of each plug-in type and the content types it handles. The library is loaded
// with the descriptor and unloaded when the bundle goes, unless an instance it
// made is still alive (then it stays loaded for the rest of the process).
#include "OrvanePlugIn.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace orvane::plugins {

class PlugInBundle {
public:
    ~PlugInBundle();
    PlugInBundle(const PlugInBundle &) = delete;
    PlugInBundle &operator=(const PlugInBundle &) = delete;

    /// Loads the plug-in described by the descriptor at `descriptorPath`; null with
    /// `error` set when the descriptor is unreadable, names a library outside its
    /// own folder, or the library or a factory it names cannot be loaded.
    static std::unique_ptr<PlugInBundle> load(const QString &descriptorPath, QString *error = nullptr);
    /// The folder of the installed plug-ins, relative to the running program:
    /// "../lib/orvane/plugins" from the program's folder.
    static QString plugInFolder();
    /// The descriptor of the plug-in `name` in plugInFolder().
    static QString descriptorPath(const QString &name);

    /// The content types the plug-in declares.
    const QStringList &contentTypes() const { return m_contentTypes; }
    /// True when `type` conforms to a declared content type.
    bool handlesContentType(const QString &type) const;
    /// The type of the regular file at `path` (by name, then contents), as a file
    /// handed to a plug-in; a null string with `error` set when it is no regular
    /// file or of no known type.
    static QString contentTypeOfFile(const QString &path, QString *error = nullptr);
    /// A new instance of the plug-in type `typeID` (one reference held by the
    /// caller) from the first factory that makes it; null when none does.
    void *createInstance(const char *typeID) const;
    /// The interface `interfaceID` of `instance` (one more reference, held by the
    /// caller); null when the instance refuses it.
    static void *queryInterface(void *instance, const char *interfaceID);
    /// The interface `interfaceID` of a new instance of `typeID`, holding the one
    /// reference to it (released through the interface's Release); null when no
    /// factory makes the type or the instance refuses the interface.
    void *createInterface(const char *typeID, const char *interfaceID) const;
    /// Gives up one reference to an instance or interface.
    static void release(void *instance);

private:
    PlugInBundle() = default;

    void *m_library = nullptr;
    // factory UUID (upper case) → factory function
    std::map<QString, OVPlugInFactoryFunction> m_factories;
    // plug-in type UUID (upper case) → factory UUIDs
    std::map<QString, QStringList> m_types;
    QStringList m_contentTypes;
};

} // namespace orvane::plugins
