// Reading an archive into a ZipWrapper's tree. Every offset and size comes from
// the archive and is checked against it before it is used.
#include "ZipDirectoryWrapper.h"
#include "ZipEntryName.h"
#include "ZipFileWrapper.h"
#include "ZipWrapper.h"

#include "platform/foundation/Log.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <zlib.h>

namespace orvane {

using platform::FileWrapper;
using platform::FileWrapperPtr;
using platform::NotFoundRange;
using platform::Range;

namespace {

constexpr qint64 CopyPieceSize = 4096;
constexpr int64_t NameLimit = 4096; // names of 4096 bytes or more are refused
// Deflate expands at most about 1032:1; a header that claims more lies.
constexpr uint64_t MaximumInflateRatio = 1032;
constexpr uint64_t InflateSlack = 1024;

QByteArray localSignatureBytes()
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian<uint32_t>(ZipLocalFileHeaderSignature, bytes.data());
    return bytes;
}

// Names in log lines: enough to recognise, never kilobytes.
QString shownName(const QString &name)
{
    return name.size() > 120 ? name.left(120) + QStringLiteral("…") : name;
}

QString extensionOfLastComponent(const QString &name)
{
    const QString last = name.section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? last.mid(dot + 1) : QString();
}

} // namespace

bool ZipWrapper::scanLocalHeader()
{
    const uint64_t size = uint64_t(m_inputData.size());
    if (size < uint64_t(ZipDirectorySize))
        return false;
    // The end record must be the archive's last 22 bytes (no trailing comment).
    const uchar *end = reinterpret_cast<const uchar *>(m_inputData.constData()) + size - ZipDirectorySize;
    SDirectory directory;
    directory.Signature = qFromLittleEndian<uint32_t>(end);
    directory.EntriesOnThisDisk = qFromLittleEndian<uint16_t>(end + 8);
    directory.EntriesTotal = qFromLittleEndian<uint16_t>(end + 10);
    directory.CentralDirectorySize = qFromLittleEndian<uint32_t>(end + 12);
    directory.CentralDirectoryOffset = qFromLittleEndian<uint32_t>(end + 16);
    if (directory.Signature != ZipDirectorySignature || directory.EntriesOnThisDisk != directory.EntriesTotal)
        return false;
    if (directory.CentralDirectoryOffset > size)
        return false;

    // The central directory runs from its offset to the end of the archive.
    const QByteArrayView records = QByteArrayView(m_inputData).sliced(directory.CentralDirectoryOffset);
    const uint64_t recordsSize = uint64_t(records.size());
    uint64_t position = 0;
    bool broken = false;
    for (uint32_t index = 0; index < directory.EntriesTotal && !broken; ++index) {
        // The previous record's extra field and comment may reach past the end.
        if (position > recordsSize || recordsSize - position < uint64_t(ZipFileHeaderSize)) {
            broken = true;
            break;
        }
        SFileHeader header;
        ZKReadSFileHeader(header, records.sliced(qsizetype(position), ZipFileHeaderSize));
        const uint64_t nameStart = position + ZipFileHeaderSize;
        if (header.Signature != ZipFileHeaderSignature || header.FilenameLength > recordsSize - nameStart) {
            broken = true;
            break;
        }
        const std::optional<QString> name =
            createStringFromFilenameRecord(records.data() + nameStart, header.FilenameLength);
        position = nameStart + header.FilenameLength + header.ExtraFieldLength + header.CommentLength;
        const SZipFileInfo entry{header.LocalHeaderOffset, 0, header.CompressionMethod,
                                 header.DataDescriptor.CompressedSize, header.DataDescriptor.UncompressedSize};
        if (!name || !addFileWrapperForPath(*name, entry))
            broken = true;
    }
    if (broken) {
        scanZipFileInConsecutiveOrderWithDeclaredEntriesCount(directory.EntriesTotal,
                                                              directory.CentralDirectoryOffset);
        return false;
    }
    return true;
}

bool ZipWrapper::scanZipFileInConsecutiveOrderWithDeclaredEntriesCount(uint32_t count, uint32_t searchEndPosition)
{
    // The entries found again here replace those the central directory gave.
    m_takenRanges.clear();
    const QByteArray signature = localSignatureBytes();
    const uint64_t size = uint64_t(m_inputData.size());
    uint64_t position = 0;
    while (position <= searchEndPosition && size >= uint64_t(ZipLocalFileHeaderSize)
           && position <= size - ZipLocalFileHeaderSize) {
        const QByteArrayView header = QByteArrayView(m_inputData).sliced(qsizetype(position), ZipLocalFileHeaderSize);
        if (!header.startsWith(signature)) {
            const Range found = rangeOfData(signature, Range{position, 0});
            if (found.isNotFound())
                break;
            position = found.location;
            continue;
        }
        SLocalFileHeader local;
        ZKReadSLocalFileHeader(local, header);
        const uint64_t nameStart = position + ZipLocalFileHeaderSize;
        if (local.VersionToExtract != ZipVersionToExtract || local.FilenameLength > size - nameStart) {
            ++position;
            continue;
        }
        // Only plain ASCII names: a decoded name as long as its bytes.
        const std::optional<QString> name =
            createStringFromFilenameRecord(m_inputData.constData() + nameStart, local.FilenameLength);
        const uint64_t dataOffset = nameStart + local.FilenameLength + local.ExtraFieldLength;
        if (!name || name->size() != local.FilenameLength || dataOffset > ArchiveSizeLimit) {
            ++position;
            continue;
        }
        const SZipFileInfo entry{uint32_t(position), uint32_t(dataOffset), local.CompressionMethod,
                                 local.CompressedSize, local.UncompressedSize};
        if (!addFileWrapperForPath(*name, entry)) {
            ++position;
            continue;
        }
        position = dataOffset + local.CompressedSize;
    }
    return true;
}

bool ZipWrapper::addFileWrapperForPath(const QString &path, const SZipFileInfo &entry)
{
    Q_ASSERT_X(!path.isNull() && isDirectory(), "ZipWrapper::addFileWrapperForPath", "path != nil, isDirectory");
    if (path.isNull() || !isDirectory())
        return false;
    QString name = path;
    const bool isDirectoryEntry = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
    if (isDirectoryEntry)
        name.chop(1);
    if (!isSafeZipEntryName(name)) {
        OV_LOG(QStringLiteral("Refused the archive entry \"%1\".").arg(shownName(path)));
        return false;
    }
    const QStringList components = name.split(QLatin1Char('/'));

    // A path through a regular file is refused before any contents are made.
    const FileWrapper *directory = this;
    qsizetype existingLevels = 0;
    for (; existingLevels + 1 < components.size(); ++existingLevels) {
        const auto found = directory->fileWrappers().find(components.at(existingLevels));
        if (found == directory->fileWrappers().end())
            break;
        if (!found->second->isDirectory())
            return false;
        directory = found->second.get();
    }
    // Deep paths make many implicit folders from few bytes: the tree has a ceiling.
    const uint64_t newNodes = uint64_t(components.size() - existingLevels);
    if (m_nodesMade + newNodes > MaximumNodes) {
        OV_LOG(QStringLiteral("Refused the archive entry \"%1\": too many entries.").arg(shownName(path)));
        return false;
    }

    FileWrapperPtr node;
    if (isDirectoryEntry) {
        node = std::make_shared<ZipDirectoryWrapper>();
    } else {
        node = makeFileNode(name, entry);
        if (!node)
            return false;
        if (const std::optional<DataLocation> location = locateData(entry); location && location->length > 0)
            m_takenRanges.emplace(location->offset, location->offset + location->length);
    }
    if (!placeNode(components, node))
        return false;
    m_nodesMade += newNodes;
    return true;
}

bool ZipWrapper::placeNode(const QStringList &components, const FileWrapperPtr &node)
{
    FileWrapper *directory = this;
    for (qsizetype index = 0; index + 1 < components.size(); ++index) {
        const auto found = directory->fileWrappers().find(components.at(index));
        if (found == directory->fileWrappers().end()) {
            FileWrapperPtr created = FileWrapper::directoryWithFileWrappers();
            created->setPreferredFilename(components.at(index));
            directory->addFileWrapper(created);
            directory = created.get();
        } else if (found->second->isDirectory()) {
            directory = found->second.get();
        } else {
            return false;
        }
    }
    const QString &last = components.last();
    node->setPreferredFilename(last);
    if (const auto existing = directory->fileWrappers().find(last); existing != directory->fileWrappers().end()) {
        // A directory entry listed after the entries inside it must not drop them.
        if (node->isDirectory() && existing->second->isDirectory())
            return true;
        directory->removeFileWrapper(FileWrapperPtr(existing->second));
    }
    const QString key = directory->addFileWrapper(node);
    if (key.isNull())
        return false;
    if (key != last && m_delegate)
        m_delegate->zipWrapperDidChangeFileNameFrom(*this, last, key);
    return true;
}

FileWrapperPtr ZipWrapper::makeFileNode(const QString &name, const SZipFileInfo &entry)
{
    if (entry.uncompressedSize >= LargeEntryThreshold) {
        // Large contents go to a temporary file owned by the node.
        if (const std::optional<QString> path = generatedTempFilePathWithExtension(extensionOfLastComponent(name))) {
            QFile file(*path);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                const bool written = writeEntry(entry, &file) && file.flush();
                file.close();
                if (written)
                    return std::make_shared<ZipFileWrapper>(*path);
                QFile::remove(*path);
            }
        }
    }
    std::optional<QByteArray> contents = dataForEntry(entry);
    if (!contents)
        return nullptr;
    return FileWrapper::regularFileWithContents(std::move(*contents));
}

std::optional<ZipWrapper::DataLocation> ZipWrapper::locateData(const SZipFileInfo &entry) const
{
    const uint64_t size = uint64_t(m_inputData.size());
    uint64_t dataOffset = entry.dataOffset;
    if (dataOffset == 0) {
        const uint64_t headerOffset = entry.localHeaderOffset;
        if (headerOffset > size || size - headerOffset < uint64_t(ZipLocalFileHeaderSize))
            return std::nullopt;
        SLocalFileHeader local;
        ZKReadSLocalFileHeader(local, QByteArrayView(m_inputData).sliced(qsizetype(headerOffset), ZipLocalFileHeaderSize));
        if (local.Signature != ZipLocalFileHeaderSignature)
            return std::nullopt;
        dataOffset = headerOffset + ZipLocalFileHeaderSize + local.FilenameLength + local.ExtraFieldLength;
    }
    const uint64_t length = entry.compressionMethod == ZipMethodStored ? entry.uncompressedSize : entry.compressedSize;
    if (dataOffset > size || length > size - dataOffset)
        return std::nullopt;
    return DataLocation{dataOffset, length};
}

bool ZipWrapper::rangeIsTaken(const DataLocation &location) const
{
    if (location.length == 0)
        return false;
    auto after = m_takenRanges.lower_bound(location.offset + location.length);
    if (after == m_takenRanges.begin())
        return false;
    --after;
    return after->second > location.offset;
}

std::optional<QByteArray> ZipWrapper::dataForEntry(const SZipFileInfo &entry)
{
    const std::optional<DataLocation> location = locateData(entry);
    if (!location || rangeIsTaken(*location)) // entries may not share their bytes
        return std::nullopt;
    const QByteArrayView bytes = QByteArrayView(m_inputData).sliced(qsizetype(location->offset), qsizetype(location->length));
    if (entry.compressionMethod == ZipMethodStored)
        return bytes.toByteArray();
    if (entry.compressionMethod <= 10) // every method up to 10 is taken as raw deflate
        return inflatedData(bytes, entry.uncompressedSize);
    return std::nullopt;
}

std::optional<QByteArray> ZipWrapper::inflatedData(QByteArrayView compressed, uint32_t uncompressedSize)
{
    // The size field decides the buffer: it may not promise more than the
    // compressed bytes can give, nor make the reader work beyond its budget.
    if (uint64_t(uncompressedSize) > MaximumInflateRatio * uint64_t(compressed.size()) + InflateSlack
        || uint64_t(compressed.size()) > m_inflateBudget)
        return std::nullopt;
    m_inflateBudget -= uint64_t(compressed.size());

    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray output(qsizetype(uncompressedSize), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    int result = inflate(&stream, Z_FINISH);
    if (result != Z_STREAM_END && stream.avail_out == 0 && uncompressedSize > 0) {
        // The size field may fall short: one more buffer of the same size takes the rest.
        output.resize(2 * qsizetype(uncompressedSize));
        stream.next_out = reinterpret_cast<Bytef *>(output.data()) + uncompressedSize;
        stream.avail_out = uncompressedSize;
        result = inflate(&stream, Z_FINISH);
    }
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    // The contents are exactly the inflated bytes, also when the size field promised more.
    output.truncate(qsizetype(produced));
    if (output.capacity() > 2 * output.size() + 4096)
        output.squeeze();
    return output;
}

bool ZipWrapper::writeEntry(const SZipFileInfo &entry, QIODevice *stream)
{
    Q_ASSERT_X(stream, "ZipWrapper::writeEntry", "stream != nil");
    if (!stream)
        return false;
    if (entry.compressionMethod != ZipMethodStored) {
        const std::optional<QByteArray> contents = dataForEntry(entry);
        return contents && stream->write(*contents) == contents->size();
    }
    const std::optional<DataLocation> location = locateData(entry);
    if (!location || rangeIsTaken(*location))
        return false;
    const char *bytes = m_inputData.constData() + location->offset;
    for (uint64_t copied = 0; copied < location->length;) {
        const qint64 piece = qint64(qMin<uint64_t>(CopyPieceSize, location->length - copied));
        if (stream->write(bytes + copied, piece) != piece)
            return false;
        copied += uint64_t(piece);
    }
    return true;
}

Range ZipWrapper::rangeOfData(const QByteArray &pattern, Range range) const
{
    if (pattern.isEmpty() || range.location >= uint64_t(m_inputData.size()))
        return NotFoundRange;
    const qsizetype found = QByteArrayView(m_inputData).indexOf(pattern, qsizetype(range.location));
    return found < 0 ? NotFoundRange : Range{uint64_t(found), uint64_t(pattern.size())};
}

std::optional<QString> ZipWrapper::createStringFromFilenameRecord(const char *bytes, int64_t count)
{
    if (!bytes || count <= 0 || count >= NameLimit)
        return std::nullopt;
    const qsizetype length = qsizetype(qstrnlen(bytes, uint(count)));
    // Names are taken as stored: a leading byte-order mark stays part of the name.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString name = decoder.decode(QByteArrayView(bytes, length));
    if (decoder.hasError())
        return std::nullopt;
    return name;
}

} // namespace orvane
