// Archives exchanged with other zip tools: Python's zipfile and Info-ZIP.
#include <gtest/gtest.h>

#include "ZipTestSupport.h"
#include "document/ZipWrapper.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace orvane;
using namespace orvane::test;
using platform::FileWrapper;
using platform::FileWrapperMap;

namespace {

// testzip checks each entry's CRC-32 and exits with 2 on the first bad one. Otherwise it prints a
// JSON object mapping each entry name, folder entries included, to the SHA-256 of its contents.
const char *const PythonReadScript = R"(
import hashlib, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    bad = archive.testzip()
    if bad is not None:
        print('bad entry', bad)
        sys.exit(2)
    print(json.dumps({i.filename: hashlib.sha256(archive.read(i)).hexdigest() for i in archive.infolist()}))
)";

// Walks the source in sorted order and stores each folder and file under its path relative to the
// source, deflated only when the third argument is "deflated".
const char *const PythonWriteScript = R"(
import os, sys, zipfile
source, target = sys.argv[1], sys.argv[2]
method = zipfile.ZIP_DEFLATED if sys.argv[3] == 'deflated' else zipfile.ZIP_STORED
with zipfile.ZipFile(target, 'w', method) as archive:
    for root, dirs, names in os.walk(source):
        dirs.sort()
        for name in dirs + sorted(names):
            path = os.path.join(root, name)
            archive.write(path, os.path.relpath(path, source))
)";

// The files a test puts on disk and in archives, by path ("x/" for folders).
QMap<QString, QByteArray> sampleFiles()
{
    // 7 and 256 share no factor, so index * 7 % 256 goes through all 256 byte values; 5000 bytes
    // repeat that cycle more than 19 times.
    QByteArray binary;
    for (int index = 0; index < 5000; ++index)
        binary += char(index * 7 % 256);
    // The sample covers an empty file, nested folders, binary data and a name whose UTF-8 bytes
    // are not ASCII. Folder keys end in "/" and have no contents.
    return {{QStringLiteral("a.txt"), "alpha\n"},
            {QStringLiteral("big.txt"), spokenText(4000)},
            {QStringLiteral("empty.txt"), ""},
            {QStringLiteral("folder/"), QByteArray()},
            {QStringLiteral("folder/inner.plist"), "<plist><dict/></plist>\n"},
            {QStringLiteral("folder/sub/"), QByteArray()},
            {QStringLiteral("folder/sub/deep.bin"), binary},
            {QString::fromUtf8("n\xC3\xA4me.txt"), "umlaut\n"}};
}

// QMap walks keys in sorted order, so a folder key such as "folder/sub/" comes before the files
// under it. The function stops with false at the first folder or file it cannot create, or at a
// short write.
bool writeSampleFolder(const QString &root)
{
    const QMap<QString, QByteArray> entries = sampleFiles();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QString path = root + QLatin1Char('/') + it.key();
        if (it.key().endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

// The sample as a tree for the writer.
std::shared_ptr<ZipWrapper> sampleTree(std::shared_ptr<ZipWrapperDelegate> delegate)
{
    // A null delegate gives stored entries; the interop test passes a LevelDelegate for deflated
    // ones.
    auto root = std::make_shared<ZipWrapper>(FileWrapperMap{}, std::move(delegate));
    const QMap<QString, QByteArray> entries = sampleFiles();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        QStringList components = it.key().split(QLatin1Char('/'));
        // A key ending in "/" splits into a last empty component, which marks a folder and is then
        // dropped.
        const bool folder = components.last().isEmpty();
        if (folder)
            components.removeLast();
        FileWrapper *directory = root.get();
        for (qsizetype index = 0; index + 1 < components.size(); ++index)
            directory = directory->fileWrappers().at(components.at(index)).get();
        if (folder) {
            auto child = FileWrapper::directoryWithFileWrappers();
            child->setPreferredFilename(components.last());
            directory->addFileWrapper(child);
        } else {
            directory->addRegularFile(it.value(), components.last());
        }
    }
    return root;
}

// Folder keys hash empty contents, which matches what Python reports for folder entries.
std::map<std::string, std::string> hashes(const QMap<QString, QByteArray> &entries)
{
    std::map<std::string, std::string> out;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        out[it.key().toStdString()] = QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex().toStdString();
    return out;
}

// The same sample, keyed by std::string, in the form treeContents returns, so a read archive can
// be compared directly.
TreeContents sampleContents()
{
    TreeContents out;
    const QMap<QString, QByteArray> entries = sampleFiles();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        out[it.key().toStdString()] = it.value().toStdString();
    return out;
}

} // namespace

class ZipInterop : public ::testing::Test {
protected:
    // The whole fixture is skipped when any of the three tools is missing, instead of failing.
    void SetUp() override
    {
        for (const char *program : {"python3", "zip", "unzip"}) {
            if (!haveProgram(QString::fromLatin1(program)))
                GTEST_SKIP() << program << " is not installed (scripts/install-deps)";
        }
        ASSERT_TRUE(m_temp.isValid());
    }
    QString path(const QString &name) const { return m_temp.filePath(name); }

    QTemporaryDir m_temp;
};

// Each archive is written twice, stored and deflated. Python must find every entry with the same
// SHA-256, and unzip -t must pass it independently.
TEST_F(ZipInterop, ourArchivesPassPythonZipfileAndUnzip)
{
    for (bool deflate : {false, true}) {
        SCOPED_TRACE(deflate ? "deflated" : "stored");
        const QString archive = path(deflate ? QStringLiteral("ours-deflated.zip") : QStringLiteral("ours-stored.zip"));
        ASSERT_TRUE(sampleTree(deflate ? std::make_shared<LevelDelegate>(6) : nullptr)->writeToFile(archive, true, false));

        QByteArray output;
        ASSERT_EQ(runProcess(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(PythonReadScript), archive},
                             m_temp.path(), &output),
                  0)
            << output.constData();
        std::map<std::string, std::string> fromPython;
        const QJsonObject object = QJsonDocument::fromJson(output).object();
        for (auto it = object.begin(); it != object.end(); ++it)
            fromPython[it.key().toStdString()] = it.value().toString().toStdString();
        // The two maps compare by key, so the order of entries in the archive does not matter.
        EXPECT_EQ(fromPython, hashes(sampleFiles()));

        EXPECT_EQ(runProcess(QStringLiteral("unzip"), {QStringLiteral("-t"), archive}, m_temp.path(), &output), 0)
            << output.constData();
    }
}

// The tools run inside the source folder, so zip's "." and Python's relative paths both give entry
// names without a leading folder.
TEST_F(ZipInterop, readsArchivesOfPythonAndInfoZip)
{
    const QString source = path(QStringLiteral("source"));
    ASSERT_TRUE(QDir().mkdir(source));
    ASSERT_TRUE(writeSampleFolder(source));
    struct Row { const char *name; QString program; QStringList arguments; };
    const Row rows[] = {
        {"zip -0", QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-0"), path("zip-stored.zip"), QStringLiteral(".")}},
        {"zip -9", QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-9"), path("zip-deflated.zip"), QStringLiteral(".")}},
        {"zipfile ZIP_STORED", QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(PythonWriteScript), source, path("py-stored.zip"), QStringLiteral("stored")}},
        {"zipfile ZIP_DEFLATED", QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(PythonWriteScript), source, path("py-deflated.zip"), QStringLiteral("deflated")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray output;
        ASSERT_EQ(runProcess(row.program, row.arguments, source, &output), 0) << output.constData();
        // Index 3 is the archive path in both kinds of row: after "-q -r -0|-9" for zip, and after
        // "-c script source" for Python.
        const QString archive = row.arguments.at(3);
        const std::shared_ptr<ZipWrapper> wrapper = ZipWrapper::fromPath(archive);
        ASSERT_TRUE(wrapper);
        EXPECT_EQ(treeContents(*wrapper), sampleContents());
    }
}
