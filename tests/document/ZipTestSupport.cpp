#include "ZipTestSupport.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>

namespace orvane::test {

QByteArray buildArchive(const std::vector<TestEntry> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    std::vector<SFileHeader> records;
    for (const TestEntry &entry : entries) {
        SLocalFileHeader local;
        local.Signature = ZipLocalFileHeaderSignature;
        local.VersionToExtract = ZipVersionToExtract;
        local.CompressionMethod = entry.method;
        local.CompressedSize = uint32_t(entry.data.size());
        local.UncompressedSize = entry.uncompressedSize.value_or(uint32_t(entry.data.size()));
        local.FilenameLength = uint16_t(entry.name.size());
        SFileHeader record;
        record.Signature = ZipFileHeaderSignature;
        record.VersionPacked = ZipVersionMadeBy;
        record.VersionToExtract = ZipVersionToExtract;
        record.CompressionMethod = entry.method;
        record.DataDescriptor.CompressedSize = local.CompressedSize;
        record.DataDescriptor.UncompressedSize = local.UncompressedSize;
        record.FilenameLength = local.FilenameLength;
        record.LocalHeaderOffset = uint32_t(buffer.pos());
        ZKWriteSLocalFileHeader(&buffer, local);
        buffer.write(entry.name);
        buffer.write(entry.data);
        if (entry.listed)
            records.push_back(record);
    }
    SDirectory directory;
    directory.Signature = ZipDirectorySignature;
    directory.CentralDirectoryOffset = uint32_t(buffer.pos());
    directory.EntriesOnThisDisk = directory.EntriesTotal = uint16_t(records.size());
    size_t index = 0;
    for (const TestEntry &entry : entries) {
        if (!entry.listed)
            continue;
        directory.CentralDirectorySize += uint32_t(ZKWriteSFileHeader(&buffer, records[index++]));
        directory.CentralDirectorySize += uint32_t(buffer.write(entry.name));
    }
    ZKWriteSDirectory(&buffer, directory);
    return buffer.data();
}

QByteArray spokenText(int lines)
{
    QByteArray out;
    for (int line = 0; line < lines; ++line)
        out += "Sentence " + QByteArray::number(line) + " of a text that is read aloud.\n";
    return out;
}

bool writeEntries(ZipWrapper &tree, QByteArray *bytes)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    uint32_t written = 0;
    const bool ok = tree.writeFileWrappers(tree.fileWrappers(), tree, QString(), &buffer, written, nullptr);
    if (ok && written != uint32_t(buffer.size()))
        return false;
    if (bytes)
        *bytes = buffer.data();
    return ok;
}

QByteArray deflated(const QByteArray &data)
{
    return ZipWrapper::compressedData(data, 9).value_or(QByteArray());
}

namespace {

void collect(const platform::FileWrapper &directory, const std::string &prefix, TreeContents &out)
{
    for (const auto &[key, child] : directory.fileWrappers()) {
        const std::string path = prefix + key.toStdString();
        if (child->isDirectory()) {
            out[path + '/'];
            collect(*child, path + '/', out);
        } else {
            out[path] = child->regularFileContents().value_or(QByteArray("<no contents>")).toStdString();
        }
    }
}

} // namespace

TreeContents treeContents(const platform::FileWrapper &root)
{
    TreeContents out;
    collect(root, std::string(), out);
    return out;
}

int runProcess(const QString &program, const QStringList &arguments, const QString &workingDirectory,
               QByteArray *output)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool haveProgram(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace orvane::test
