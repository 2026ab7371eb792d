/*
 * Prepares what the plug-in tests need apart from the code under test: a document package zipped
 * from a PackageParts description, a sample text holding one built-in and one custom tag, and
 * paths into the build's plug-in and program folders. LoadedPlugIn opens a built library with
 * dlopen and looks up its factory symbol, and create calls that factory for a type given as UUID
 * text. The UUID helpers turn UUID text into a ref, use it and release it within the same call, so
 * callers only pass C strings. runProgram starts a host program and waits for it within a time
 * limit, collecting its exit code and both output streams.
 */
#include "PlugInTestSupport.h"

#include "document/DocumentPackage.h"
#include "document/ZipWrapper.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/OVVoiceIdentifier.h"
#include "tags/TextArchiver.h"
#include "tags/VoiceTag.h"

#include <QProcess>

#include <dlfcn.h>

namespace orvane::test {

using platform::AttributedString;
using platform::PropertyList;

void writePackage(const QString &path, const PackageParts &parts)
{
    platform::FileWrapperMap entries;
    // With withContents false no contents entry is written at all, which the previewer tests use
    // as one kind of unreadable package.
    if (parts.withContents) {
        PropertyList::Dictionary header;
        header.insert(DocumentPackage::ApplicationKey, PropertyList::fromString(QStringLiteral("orvane")));
        // The document format version is always 1; only the compatibility version varies between
        // packages.
        header.insert(DocumentPackage::DocumentFormatVersionKey, PropertyList::fromInteger(1));
        if (parts.compatibilityVersion)
            header.insert(DocumentPackage::CompatibilityVersionKey,
                          PropertyList::fromInteger(*parts.compatibilityVersion));
        PropertyList::Dictionary metadata;
        metadata.insert(DocumentPackage::HeaderKey, PropertyList::fromDictionary(header));
        entries[DocumentPackage::ContentsEntry] =
            platform::FileWrapper::regularFileWithContents(*PropertyList::fromDictionary(metadata).toXml());
    }
    // rawText, when not null, wins over text; with rawText null and text empty the package gets no
    // text entry.
    if (!parts.rawText.isNull())
        entries[DocumentPackage::TextEntry] = platform::FileWrapper::regularFileWithContents(parts.rawText);
    else if (parts.text)
        entries[DocumentPackage::TextEntry] =
            platform::FileWrapper::regularFileWithContents(TextArchiver::archivedText(*parts.text));
    // A fatal assertion here returns from writePackage only, so the calling test goes on and fails
    // at its own checks.
    ASSERT_TRUE(ZipWrapper(entries).writeToFile(path, false, false));
}

// "Before " takes units 0 to 6, so the voice tag's attachment character lands at index 7 and the
// custom tag's at index 14, after "middle".
AttributedString textWithVoiceAndCustomTag()
{
    const auto voice = std::make_shared<VoiceTag>(
        OVVoiceIdentifier::create(QStringLiteral("espeak-ng:gmw/en-US"), QStringLiteral("espeak-ng"), 1,
                                  QStringLiteral("English")),
        ControlTagScopeGlobal);
    const auto custom = std::make_shared<CustomTag>(std::make_shared<CustomTagTemplate>(), ControlTagScopeGlobal);
    AttributedString text(QStringLiteral("Before "));
    text.append(AttributedString::withAttachment(voice));
    text.append(AttributedString(QStringLiteral("middle")));
    text.append(AttributedString::withAttachment(custom));
    text.append(AttributedString(QStringLiteral(" after")));
    return text;
}

QString withoutAttachments(const QString &text)
{
    QString result = text;
    return result.remove(QChar(0xFFFC));
}

QString plugInPath(const QString &fileName)
{
    // Joined at compile time, so ORVANE_PLUGIN_DIR must expand to a string literal; the same holds
    // for ORVANE_BIN_DIR below.
    return QStringLiteral(ORVANE_PLUGIN_DIR "/") + fileName;
}

QString programPath(const QString &name)
{
    return QStringLiteral(ORVANE_BIN_DIR "/") + name;
}

LoadedPlugIn::LoadedPlugIn(const QString &library, const char *factorySymbol)
{
    // RTLD_NOW resolves every symbol at load, so a library with an unresolved symbol fails here
    // instead of at a later call; RTLD_LOCAL keeps its symbols out of libraries loaded afterwards.
    m_handle = dlopen(QFile::encodeName(plugInPath(library)).constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle)
        m_factory = reinterpret_cast<OVPlugInFactoryFunction>(dlsym(m_handle, factorySymbol));
}

// The library stays loaded: instances a test leaked must not point into unmapped code.
LoadedPlugIn::~LoadedPlugIn() = default;

void *LoadedPlugIn::symbol(const char *name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

void *LoadedPlugIn::create(const char *typeID) const
{
    OVUUIDRef type = OVUUIDCreateFromString(typeID);
    // Without a factory no instance is made and nullptr is returned; the UUID ref is released
    // either way.
    void *instance = m_factory ? m_factory(nullptr, type) : nullptr;
    OVUUIDRelease(type);
    return instance;
}

OVResult queryInterface(void *instance, const char *interfaceID, void **out)
{
    OVUUIDRef uuid = OVUUIDCreateFromString(interfaceID);
    // The bytes are held in a local value before the ref is released, so QueryInterface still gets
    // them intact.
    const OVUUIDBytes bytes = OVUUIDGetUUIDBytes(uuid);
    OVUUIDRelease(uuid);
    // unknownOf reads the instance's first pointer as its unknown-interface table.
    return unknownOf(instance)->QueryInterface(instance, bytes, out);
}

uint32_t instanceCount(const char *factoryID)
{
    OVUUIDRef uuid = OVUUIDCreateFromString(factoryID);
    const uint32_t count = OVPlugInInstanceCountForFactory(uuid);
    OVUUIDRelease(uuid);
    return count;
}

ProgramRun runProgram(const QString &name, const QStringList &arguments)
{
    QProcess process;
    process.start(programPath(name), arguments);
    ProgramRun run;
    // Waits at most 120 seconds; on timeout the process is killed and reaped, and the result keeps
    // exit code -1 and empty output.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash also gives -1, so -1 alone does not tell a crash from a timeout or from a program
    // that exited with -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace orvane::test
