// Writing a ZipWrapper's tree as an archive.
#include "ZipEntryName.h"
#include "ZipWrapper.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

#include <zlib.h>

namespace orvane {

using platform::Error;
using platform::FileWrapper;
using platform::FileWrapperMap;
using platform::FileWrapperPtr;

namespace {

// Size of the stack buffer used when reading a content file in pieces, both for hashing and for
// copying into the archive.
constexpr qint64 CopyPieceSize = 4096;
// The reader takes names of 1 to 4095 bytes.
constexpr qsizetype MaximumNameBytes = 4095;

// Adds to the running count of bytes written; false when the archive would reach
// the 32-bit offset limit.
bool addToCount(uint32_t &count, uint64_t amount)
{
    // The sum is taken in 64 bits so that it cannot wrap. Reaching the limit exactly also fails,
    // and on failure the count is left unchanged.
    const uint64_t total = uint64_t(count) + amount;
    if (total >= ZipWrapper::ArchiveSizeLimit)
        return false;
    count = uint32_t(total);
    return true;
}

// crc32(0, nullptr, 0) yields zlib's starting CRC value. crc32_z then hashes the whole buffer in
// one call with a size_t length.
uint32_t crcOfData(const QByteArray &data)
{
    return uint32_t(crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()),
                            size_t(data.size())));
}

// The size is 64-bit so that a file too large for a 32-bit ZIP field is reported in full and
// refused by the caller instead of being cut short.
struct SizeAndCrc {
    uint64_t size = 0;
    uint32_t crc = 0;
};

// Size and CRC-32 of a file read in pieces, so that its contents need not be held.
std::optional<SizeAndCrc> sizeAndCrcOfFile(const QString &path)
{
    QFile file(path);
    // An unopenable file is logged with the reason and gives no result, which makes the caller
    // fail the entry.
    if (!file.open(QIODevice::ReadOnly)) {
        OV_LOG(QStringLiteral("%1").arg(file.errorString()));
        return std::nullopt;
    }
    SizeAndCrc result;
    uLong crc = crc32(0, nullptr, 0);
    char piece[CopyPieceSize];
    for (;;) {
        // A negative read is an error and gives no result. A zero read is end of file. Each piece
        // extends the running CRC, which ends equal to one CRC over the whole contents.
        const qint64 read = file.read(piece, CopyPieceSize);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(piece), uInt(read));
        result.size += uint64_t(read);
    }
    result.crc = uint32_t(crc);
    return result;
}

// For example, "" with "a" gives "a", "dir" with "a" gives "dir/a", and "dir/" with "a" gives
// "dir/a". Directory names passed down as parentPath already end in '/'.
QString joinedEntryName(const QString &parentPath, const QString &key)
{
    if (parentPath.isEmpty())
        return key;
    return parentPath.endsWith(QLatin1Char('/')) ? parentPath + key : parentPath + QLatin1Char('/') + key;
}

} // namespace

// Convenience form with no Error out-parameter.
bool ZipWrapper::writeToFile(const QString &path, bool atomically, bool updateFilenames)
{
    return writeToUrl(QUrl::fromLocalFile(path), atomically, updateFilenames, nullptr);
}

// Opens the target, then writes every entry's local header, name and data recursively, collecting
// central records in m_fileHeaders. It then writes those records and the end-of-directory record.
bool ZipWrapper::writeToUrl(const QUrl &url, bool atomically, bool updateFilenames, Error *error)
{
    // The assertion only acts in debug builds. A URL that is not a local file gives an empty path
    // and is refused below.
    Q_ASSERT_X(!url.isEmpty(), "ZipWrapper::writeToUrl", "url != nil");
    const QString path = url.toLocalFile();
    if (path.isEmpty()) {
        OV_LOG(QStringLiteral("Cannot write an archive to %1: not a local file.").arg(url.toString()));
        return false;
    }
    // An atomic write goes to a temporary file beside the target, which replaces the
    // target by a rename only once the archive is complete.
    std::optional<platform::AtomicFile> atomicFile;
    QFile plainFile;
    // Points at whichever of the two devices was opened, so the writing code below need not know
    // which mode is in use.
    QIODevice *file = nullptr;
    if (atomically) {
        atomicFile.emplace(path);
        if (!atomicFile->open()) {
            OV_LOG(QStringLiteral("Could not open %1 to write an archive: %2").arg(path, atomicFile->errorString()));
            return false;
        }
        file = atomicFile->device();
    } else {
        plainFile.setFileName(path);
        if (!plainFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            OV_LOG(QStringLiteral("Could not open %1 to write an archive: %2").arg(path, plainFile.errorString()));
            return false;
        }
        file = &plainFile;
    }

    // m_fileHeaders gathers one central record per entry in write order. It must start empty so
    // that no records from an earlier write are listed.
    m_fileHeaders.clear();
    SDirectory directory;
    directory.Signature = ZipDirectorySignature;
    // Counts local headers, names and data. It is used as the central directory offset, which is
    // correct because the output starts empty at position 0.
    uint32_t written = 0;
    // The root's children are written with this wrapper as parent and an empty path, so top-level
    // names have no prefix.
    bool ok = writeFileWrappers(fileWrappers(), *this, QString(), file, written, error);
    // Entry counts are 16-bit fields, so 65535 entries is the most allowed and 65536 fails.
    if (ok && m_fileHeaders.size() > 0xFFFF) {
        OV_LOG(QStringLiteral("Too many entries for an archive: %1.").arg(m_fileHeaders.size()));
        ok = false;
    }
    if (ok) {
        directory.CentralDirectoryOffset = written;
        directory.EntriesOnThisDisk = directory.EntriesTotal = uint16_t(m_fileHeaders.size());
        uint64_t directorySize = 0;
        for (const ZipFileHeader &header : m_fileHeaders) {
            // Each central record is followed by its name. A short write of either part stops the
            // loop and fails the archive.
            const qint64 recordBytes = ZKWriteSFileHeader(file, header.fileHeader());
            const qint64 nameBytes = file->write(header.fileNameData());
            if (recordBytes != ZipFileHeaderSize || nameBytes != header.fileNameData().size()) {
                ok = false;
                break;
            }
            directorySize += uint64_t(recordBytes + nameBytes);
        }
        directory.CentralDirectorySize = uint32_t(directorySize);
        // The directory and end record must also stay under the 32-bit limit, checked in 64 bits
        // before the end record is written.
        ok = ok && uint64_t(written) + directorySize + ZipDirectorySize < ArchiveSizeLimit
            && ZKWriteSDirectory(file, directory) == ZipDirectorySize;
    }
    // Cleared after success or failure, so the records never outlive one write.
    m_fileHeaders.clear();

    // On failure the temporary file is cancelled, leaving the existing target as it was. Only
    // success commits it over the target.
    if (atomicFile) {
        if (ok)
            ok = atomicFile->commit();
        else
            atomicFile->cancel();
    } else {
        // Cut whatever an earlier, longer file left behind the archive.
        const qint64 length = plainFile.pos();
        // The data is flushed before resizing, so the length from pos() matches what is on disk.
        ok = ok && plainFile.flush() && plainFile.resize(length);
        plainFile.close();
    }
    if (!ok)
        OV_LOG(QStringLiteral("Could not write the archive %1.").arg(path));
    return ok;
}

// Entries are written in map order and writing stops at the first failure. Entries already written
// stay in the stream, and their records stay in m_fileHeaders until the caller clears them.
bool ZipWrapper::writeFileWrappers(const FileWrapperMap &wrappers, const FileWrapper &parent,
                                   const QString &parentPath, QIODevice *outStream, uint32_t &byteWritten,
                                   Error *error)
{
    for (const auto &[key, wrapper] : wrappers) {
        if (!writeFileWrapper(wrapper, parent, parentPath, outStream, byteWritten, error))
            return false;
    }
    return true;
}

// Returns the bytes counted before any failure, discarding the success flag.
uint32_t ZipWrapper::writeFileWrappers(const FileWrapperMap &wrappers, const FileWrapper &parent,
                                       const QString &parentPath, QIODevice *outStream)
{
    uint32_t count = 0;
    writeFileWrappers(wrappers, parent, parentPath, outStream, count, nullptr);
    return count;
}

uint32_t ZipWrapper::writeFileWrapper(const FileWrapperPtr &wrapper, const FileWrapper &parent,
                                      const QString &parentPath, QIODevice *outStream)
{
    uint32_t count = 0;
    writeFileWrapper(wrapper, parent, parentPath, outStream, count, nullptr);
    return count;
}

// Order of work: check the name, fill both headers, take the offset, prepare the data, then write
// the local header and name. After that the central record is stored, and finally the children or
// the data are written.
bool ZipWrapper::writeFileWrapper(const FileWrapperPtr &wrapper, const FileWrapper &parent,
                                  const QString &parentPath, QIODevice *outStream, uint32_t &byteWritten,
                                  Error *error)
{
    Q_ASSERT_X(wrapper && outStream, "ZipWrapper::writeFileWrapper", "wrapper != nil, outStream != nil");
    // Release builds skip the assertion, so null arguments are refused here.
    if (!wrapper || !outStream)
        return false;
    // A null key means the parent does not hold this wrapper, and such entries are refused below.
    const QString key = parent.keyForFileWrapper(wrapper.get());
    QString name = joinedEntryName(parentPath, key);
    // Names that a reader would unpack outside its folder are never written.
    if (key.isNull() || !isUsableKey(key) || !isSafeZipEntryName(name)) {
        OV_LOG(QStringLiteral("Refused to write the archive entry \"%1\".").arg(name));
        return false;
    }
    const bool isDirectoryEntry = wrapper->isDirectory();
    // The trailing '/' marks a directory entry. The same name becomes the parentPath for the
    // directory's children.
    if (isDirectoryEntry)
        name += QLatin1Char('/');
    const QByteArray nameData = name.toUtf8();
    // The limit counts UTF-8 bytes, not characters. For example, 2000 three-byte characters make
    // 6000 bytes and are refused.
    if (nameData.isEmpty() || nameData.size() > MaximumNameBytes) {
        OV_LOG(QStringLiteral("The archive entry name \"%1\" is too long.").arg(name));
        return false;
    }

    SLocalFileHeader localHeader;
    localHeader.Signature = ZipLocalFileHeaderSignature;
    localHeader.VersionToExtract = ZipVersionToExtract;
    // Fits in 16 bits since the name holds at most 4095 bytes. The UTF-8 flag is set when byte
    // count and UTF-16 length differ, which happens only for non-ASCII names; "é.txt" has 5
    // characters and 6 bytes.
    localHeader.FilenameLength = uint16_t(nameData.size());
    // Names are always UTF-8; other tools take unflagged non-ASCII names for code page 437.
    if (nameData.size() != name.size())
        localHeader.GeneralBitFlag = ZipFlagUtf8Name;
    SFileHeader fileHeader;
    fileHeader.Signature = ZipFileHeaderSignature;
    fileHeader.VersionPacked = ZipVersionMadeBy;
    fileHeader.VersionToExtract = ZipVersionToExtract;
    fileHeader.FilenameLength = localHeader.FilenameLength;
    fileHeader.GeneralBitFlag = localHeader.GeneralBitFlag;

    // The offset comes from the device position, not from byteWritten, and must fit the 32-bit
    // field.
    const qint64 offset = outStream->pos();
    if (offset < 0 || uint64_t(offset) >= ArchiveSizeLimit)
        return false;
    fileHeader.LocalHeaderOffset = uint32_t(offset);

    // data holds the bytes to write, possibly compressed. dataFile is set instead when the
    // contents are copied straight from their file.
    QByteArray data;
    std::optional<QString> dataFile;
    if (isDirectoryEntry) {
        fileHeader.ExternalFileAttr = ZipDirectoryAttributes;
    } else {
        fileHeader.ExternalFileAttr = ZipFileAttributes;
        // Sizes, CRC and method must be known before the local header is written, because it
        // precedes the data and no data descriptor follows it.
        if (!prepareRegularFileData(*wrapper, localHeader, data, dataFile))
            return false;
    }

    if (ZKWriteSLocalFileHeader(outStream, localHeader) != ZipLocalFileHeaderSize
        || !addToCount(byteWritten, ZipLocalFileHeaderSize))
        return false;
    if (outStream->write(nameData) != nameData.size() || !addToCount(byteWritten, uint64_t(nameData.size())))
        return false;

    // The central record takes the values that prepareRegularFileData set on the local header.
    fileHeader.CompressionMethod = localHeader.CompressionMethod;
    fileHeader.DataDescriptor.CRC32 = localHeader.CRC32;
    fileHeader.DataDescriptor.CompressedSize = localHeader.CompressedSize;
    fileHeader.DataDescriptor.UncompressedSize = localHeader.UncompressedSize;
    // Empty files are listed too, so that they are read back.
    m_fileHeaders.emplace_back(fileHeader, nameData);

    // The directory's record is stored before its children's, so it precedes its contents in the
    // central directory.
    if (isDirectoryEntry)
        return writeFileWrappers(wrapper->fileWrappers(), *wrapper, name, outStream, byteWritten, error);

    // A file whose length changed since it was hashed copies a different number of bytes than its
    // header states, and that fails the entry.
    const qint64 before = outStream->pos();
    const bool dataWritten = dataFile
        ? writeDataFromFile(*dataFile, outStream) && outStream->pos() - before == qint64(localHeader.CompressedSize)
        : outStream->write(data) == data.size();
    return dataWritten && addToCount(byteWritten, localHeader.CompressedSize);
}

// Prefers a readable content file, measured without loading it, and otherwise uses in-memory
// contents. The entry stays stored unless the delegate asks for a level and compression shrinks
// the data.
bool ZipWrapper::prepareRegularFileData(const FileWrapper &wrapper, SLocalFileHeader &localHeader, QByteArray &data,
                                        std::optional<QString> &dataFile)
{
    const std::optional<QString> contentFile = wrapper.contentFilePath();
    // A missing or unreadable content file falls back to regularFileContents().
    if (contentFile && QFileInfo(*contentFile).isReadable()) {
        // Contents kept in a file stay there unless they are compressed.
        const std::optional<SizeAndCrc> sizeAndCrc = sizeAndCrcOfFile(*contentFile);
        if (!sizeAndCrc || sizeAndCrc->size >= ArchiveSizeLimit)
            return false;
        localHeader.UncompressedSize = uint32_t(sizeAndCrc->size);
        localHeader.CRC32 = sizeAndCrc->crc;
        dataFile = contentFile;
    } else {
        std::optional<QByteArray> contents = wrapper.regularFileContents();
        if (!contents || uint64_t(contents->size()) >= ArchiveSizeLimit)
            return false;
        data = std::move(*contents);
        localHeader.UncompressedSize = uint32_t(data.size());
        localHeader.CRC32 = crcOfData(data);
    }

    // With no delegate there is no level, so the entry is stored.
    const std::optional<uint32_t> level =
        m_delegate ? m_delegate->compressLevelForFileWrapper(wrapper, *this) : std::nullopt;
    if (level && *level > 10) {
        OV_LOG(QStringLiteral("Invalid compression level %1.").arg(*level));
        return false;
    }
    // Level 0 also means stored.
    if (level && *level > 0) {
        if (dataFile) {
            // The file is loaded only for compression. If it cannot be opened or its size changed,
            // it stays a stored entry copied from the file.
            QFile file(*dataFile);
            if (file.open(QIODevice::ReadOnly)) {
                QByteArray loaded = file.readAll();
                if (uint64_t(loaded.size()) == localHeader.UncompressedSize) {
                    data = std::move(loaded);
                    dataFile.reset();
                }
            }
        }
        if (!dataFile) {
            // If compression fails or would not shrink the data, the data and method are left as
            // they were.
            if (std::optional<QByteArray> compressed = compressedData(data, *level)) {
                localHeader.CompressionMethod = ZipMethodDeflated;
                data = std::move(*compressed);
            }
        }
    }
    // A stored file's compressed size equals its measured size. Otherwise the size is that of the
    // bytes in data.
    localHeader.CompressedSize = dataFile ? localHeader.UncompressedSize : uint32_t(data.size());
    return true;
}

// Copies in 4096-byte pieces until a read returns 0. A read error or a short write fails the copy.
bool ZipWrapper::writeDataFromStream(QIODevice *inputStream, QIODevice *outputStream)
{
    Q_ASSERT_X(inputStream && outputStream, "ZipWrapper::writeDataFromStream",
               "inputStream != nil, outputStream != nil");
    if (!inputStream || !outputStream)
        return false;
    char piece[CopyPieceSize];
    for (;;) {
        const qint64 read = inputStream->read(piece, CopyPieceSize);
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        if (outputStream->write(piece, read) != read)
            return false;
    }
}

bool ZipWrapper::writeDataFromFile(const QString &filePath, QIODevice *outputStream)
{
    QFile file(filePath);
    // An empty path is refused before any open is tried.
    if (filePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    return writeDataFromStream(&file, outputStream);
}

// Empty input gives no result, so empty files stay stored.
std::optional<QByteArray> ZipWrapper::compressedData(const QByteArray &data, uint32_t level)
{
    Q_ASSERT_X(level <= 10, "ZipWrapper::compressedData", "level <= 10");
    if (data.isEmpty() || level > 10 || uint64_t(data.size()) >= ArchiveSizeLimit)
        return std::nullopt;
    z_stream stream {};
    // Level 10 is refused here: such entries stay stored.
    if (deflateInit2(&stream, int(level), Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // One attempt into a buffer as long as the input: what does not shrink is stored.
    QByteArray output(data.size(), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    // There is a single Z_FINISH call. Z_STREAM_END comes only if all output fit, so 100 bytes
    // that deflate to 120 fill the 100-byte buffer and the call fails.
    const int result = deflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    // Called on every path after a successful init, freeing zlib's state before the result is
    // checked.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    // total_out is the deflated length, so the buffer is cut to the bytes produced.
    output.truncate(qsizetype(produced));
    return output;
}

} // namespace orvane
