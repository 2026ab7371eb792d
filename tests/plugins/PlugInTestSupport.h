#pragma once
// Helpers of the plug-in tests: sample packages, the built plug-ins loaded as a
// host loads them, and the host programs run as the desktop runs them.
#include "OrvanePlugIn.h"
#include "platform/foundation/AttributedString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace orvane::test {

/// What a hand-made package holds.
struct PackageParts {
    /// "compatibility_version" of "contents.plist"; none leaves the key out.
    std::optional<qint64> compatibilityVersion = 2;
    bool withContents = true;
    /// The text archived as "text.plist"; none leaves the entry out.
    std::optional<platform::AttributedString> text = platform::AttributedString(QStringLiteral("Hello"));
    /// Raw "text.plist" bytes instead of `text` when not null.
    QByteArray rawText = QByteArray();
};

/// Writes a package of `parts` to `path`.
void writePackage(const QString &path, const PackageParts &parts);
/// "Before <voice tag>middle<custom tag> after": one built-in and one custom tag.
platform::AttributedString textWithVoiceAndCustomTag();
/// The text without its attachment characters.
QString withoutAttachments(const QString &text);

/// The path of a built plug-in's library or descriptor ("OrvanePreviewer.so").
QString plugInPath(const QString &fileName);
/// The path of a built host program.
QString programPath(const QString &name);

/// A plug-in library opened as a host opens it, with its factory.
class LoadedPlugIn {
public:
    LoadedPlugIn(const QString &library, const char *factorySymbol);
    ~LoadedPlugIn();
    bool isLoaded() const { return m_handle && m_factory; }
    void *symbol(const char *name) const;
    /// The factory's answer for the type `typeID`.
    void *create(const char *typeID) const;

private:
    void *m_handle = nullptr;
    OVPlugInFactoryFunction m_factory = nullptr;
};

/// The unknown-interface slots of an instance.
inline OVUnknownInterface *unknownOf(void *instance) { return *static_cast<OVUnknownInterface **>(instance); }
/// QueryInterface by UUID text.
OVResult queryInterface(void *instance, const char *interfaceID, void **out);
/// The live instances of the factory `factoryID`.
uint32_t instanceCount(const char *factoryID);

/// The result of a host program run.
struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
ProgramRun runProgram(const QString &name, const QStringList &arguments);

class PlugInFixture : public ::testing::Test {
protected:
    QString path(const QString &name) const { return folder.filePath(name); }
    QTemporaryDir folder;
};

} // namespace orvane::test
