/*
 * Builds zip archives byte by byte for the tests, and supplies raw deflate and inflate, CRC-32,
 * tree flattening and process helpers. buildArchive writes each entry as local header, name and
 * data, and keeps a central record whose local offset is the buffer position before that header.
 * It then appends the listed records and an end record with their count, total size and start.
 * Fields come straight from TestEntry, so tests can declare wrong sizes, methods or CRCs. No extra
 * fields or comments are written, which keeps record offsets fixed for tests that patch them.
 */
#include "ZipTestSupport.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>

#include <zlib.h>

namespace orvane::test {

QByteArray buildArchive(const std::vector<TestEntry> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    std::vector<SFileHeader> records;
    for (const TestEntry &entry : entries) {
        SLocalFileHeader local;
        // An explicit CRC is used as given; otherwise the CRC of the real contents, which are the
        // data when stored, their inflation otherwise, or 0 when inflation fails.
        local.CRC32 = entry.crc.value_or(0);
        if (!entry.crc) {
            const std::optional<QByteArray> contents =
                entry.method == ZipMethodStored ? std::optional<QByteArray>(entry.data) : inflated(entry.data);
            local.CRC32 = contents ? crc32Of(*contents) : 0;
        }
        local.Signature = ZipLocalFileHeaderSignature;
        local.VersionToExtract = ZipVersionToExtract;
        local.CompressionMethod = entry.method;
        // The compressed size is always the number of bytes actually written; only the
        // uncompressed size can be overridden.
        local.CompressedSize = uint32_t(entry.data.size());
        local.UncompressedSize = entry.uncompressedSize.value_or(uint32_t(entry.data.size()));
        local.FilenameLength = uint16_t(entry.name.size());
        SFileHeader record;
        record.Signature = ZipFileHeaderSignature;
        record.VersionPacked = ZipVersionMadeBy;
        record.VersionToExtract = ZipVersionToExtract;
        record.CompressionMethod = entry.method;
        record.DataDescriptor.CRC32 = local.CRC32;
        record.DataDescriptor.CompressedSize = local.CompressedSize;
        record.DataDescriptor.UncompressedSize = local.UncompressedSize;
        record.FilenameLength = local.FilenameLength;
        // Taken before the local header is written, so it is that header's own start.
        record.LocalHeaderOffset = uint32_t(buffer.pos());
        ZKWriteSLocalFileHeader(&buffer, local);
        buffer.write(entry.name);
        buffer.write(entry.data);
        // Unlisted entries keep their local bytes but get no central record.
        if (entry.listed)
            records.push_back(record);
    }
    SDirectory directory;
    directory.Signature = ZipDirectorySignature;
    directory.CentralDirectoryOffset = uint32_t(buffer.pos());
    directory.EntriesOnThisDisk = directory.EntriesTotal = uint16_t(records.size());
    size_t index = 0;
    // A second pass in the same order, so records[index] lines up with each listed entry's name;
    // the directory size sums header and name bytes.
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
    // The writer's reported byte count must match what reached the buffer; a mismatch counts as
    // failure even if the writer returned true.
    if (ok && written != uint32_t(buffer.size()))
        return false;
    if (bytes)
        *bytes = buffer.data();
    return ok;
}

QByteArray deflated(const QByteArray &data)
{
    // Level 9; an empty array when compressedData gives none, as it does when the output would not
    // be smaller.
    return ZipWrapper::compressedData(data, 9).value_or(QByteArray());
}

std::optional<QByteArray> inflated(const QByteArray &data)
{
    z_stream stream {};
    // Negative window bits select raw deflate with no zlib header, the form zip entries store.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray out;
    QByteArray piece(65536, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    // Inflates into 64 KiB pieces, appending each call's output, until inflate stops returning
    // Z_OK; only Z_STREAM_END counts as a whole stream, so truncated or invalid input yields none.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_out = uInt(piece.size());
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(piece.constData(), piece.size() - qsizetype(stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

uint32_t crc32Of(const QByteArray &data)
{
    // crc32(0, Z_NULL, 0) returns zlib's starting value, into which the data is then folded.
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

namespace {

void collect(const platform::FileWrapper &directory, const std::string &prefix, TreeContents &out)
{
    for (const auto &[key, child] : directory.fileWrappers()) {
        const std::string path = prefix + key.toStdString();
        if (child->isDirectory()) {
            // Creates the folder's row with empty contents before recursing with the
            // slash-terminated prefix.
            out[path + '/'];
            collect(*child, path + '/', out);
        } else {
            // A file whose contents cannot be read shows as "<no contents>".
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
    // Gives up after 10 s to start or 60 s to finish, returning -1 with no output.
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return -1;
    if (output)
        *output = process.readAll();
    // A crashed process counts as -1 rather than its exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool haveProgram(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace orvane::test
