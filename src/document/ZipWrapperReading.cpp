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

// Contents are produced, counted, checked and written in pieces of this size.
constexpr qsizetype PieceSize = 65536;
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

/// A name ending in "/" or a backslash names a directory entry.
bool isDirectoryEntryName(const QString &name)
{
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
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
    struct Record {
        std::optional<QString> name;
        SZipFileInfo entry;
    };
    std::vector<Record> listed;
    uint64_t position = 0;
    uint64_t declared = 0;
    bool broken = false;
    for (uint32_t index = 0; index < directory.EntriesTotal; ++index) {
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
        listed.push_back({createStringFromFilenameRecord(records.data() + nameStart, header.FilenameLength),
                          {header.LocalHeaderOffset, 0, header.CompressionMethod, header.DataDescriptor.CompressedSize,
                           header.DataDescriptor.UncompressedSize, header.DataDescriptor.CRC32}});
        if (listed.back().name && !isDirectoryEntryName(*listed.back().name))
            declared += plausibleSize(listed.back().entry).value_or(0);
        position = nameStart + header.FilenameLength + header.ExtraFieldLength + header.CommentLength;
    }
    // An archive that says it unpacks to more than the read may hold is not read
    // at all: refused at once, before any inflating. (Records whose sizes cannot be
    // true are refused one by one below, as damaged entries.)
    if (!m_budget.admit(declared))
        return false;
    for (const Record &record : listed) {
        if (!record.name || !addFileWrapperForPath(*record.name, record.entry)) {
            broken = true;
            break;
        }
    }
    if (m_budget.exceeded())
        return false;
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
    // Local headers that, taken as they come, say the archive unpacks to more than
    // the read may hold: refused at once, as with the central directory.
    uint64_t declared = 0;
    walkLocalHeaders(searchEndPosition, [&](const QString &name, const SZipFileInfo &entry) {
        if (!isDirectoryEntryName(name))
            declared += plausibleSize(entry).value_or(0);
        return true;
    });
    if (!m_budget.admit(declared))
        return false;
    walkLocalHeaders(searchEndPosition, [this](const QString &name, const SZipFileInfo &entry) {
        return addFileWrapperForPath(name, entry);
    });
    return true;
}

void ZipWrapper::walkLocalHeaders(uint32_t searchEndPosition, const EntryVisitor &take)
{
    const QByteArray signature = localSignatureBytes();
    const uint64_t size = uint64_t(m_inputData.size());
    uint64_t position = 0;
    while (position <= searchEndPosition && size >= uint64_t(ZipLocalFileHeaderSize)
           && position <= size - ZipLocalFileHeaderSize && !m_budget.exceeded()) {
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
                                 local.CompressedSize, local.UncompressedSize, local.CRC32};
        if (!take(*name, entry)) {
            ++position;
            continue;
        }
        position = dataOffset + local.CompressedSize;
    }
}

bool ZipWrapper::addFileWrapperForPath(const QString &path, const SZipFileInfo &entry)
{
    Q_ASSERT_X(!path.isNull() && isDirectory(), "ZipWrapper::addFileWrapperForPath", "path != nil, isDirectory");
    if (path.isNull() || !isDirectory())
        return false;
    QString name = path;
    const bool isDirectoryEntry = isDirectoryEntryName(name);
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
    if (!placeNode(components, node)) {
        releaseCharges(*node);
        return false;
    }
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
        releaseCharges(*existing->second);
        directory->removeFileWrapper(FileWrapperPtr(existing->second));
    }
    const QString key = directory->addFileWrapper(node);
    if (key.isNull())
        return false;
    if (key != last && m_delegate)
        m_delegate->zipWrapperDidChangeFileNameFrom(*this, last, key);
    return true;
}

void ZipWrapper::releaseCharges(const FileWrapper &node)
{
    if (const auto charge = m_charges.find(&node); charge != m_charges.end()) {
        m_budget.release(charge->second.bytes, charge->second.place);
        m_charges.erase(charge);
    }
    if (node.isDirectory()) {
        for (const auto &[key, child] : node.fileWrappers())
            releaseCharges(*child);
    }
}

FileWrapperPtr ZipWrapper::makeFileNode(const QString &name, const SZipFileInfo &entry)
{
    // A size field that can be true but is beyond what the read may still hold
    // ends the read at once, whatever the data would give.
    const std::optional<uint64_t> size = plausibleSize(entry);
    if (!size || !m_budget.admit(*size))
        return nullptr;
    if (entry.uncompressedSize >= LargeEntryThreshold || !m_budget.fitsInMemory(entry.uncompressedSize)) {
        bool tryInMemory = false;
        if (FileWrapperPtr node = makeFileNodeInTemporaryFile(name, entry, &tryInMemory))
            return node;
        if (!tryInMemory)
            return nullptr;
    }
    uint64_t produced = 0;
    std::optional<QByteArray> contents = extractToMemory(entry, &produced);
    if (!contents)
        return nullptr;
    FileWrapperPtr node = FileWrapper::regularFileWithContents(std::move(*contents));
    m_charges[node.get()] = {produced, ZipReadBudget::Place::Memory};
    return node;
}

FileWrapperPtr ZipWrapper::makeFileNodeInTemporaryFile(const QString &name, const SZipFileInfo &entry,
                                                       bool *tryInMemory)
{
    // Only when no temporary file can be written do the contents stay in memory;
    // a damaged entry or one past the budget is not tried again.
    *tryInMemory = true;
    const std::optional<QString> path = generatedTempFilePathWithExtension(extensionOfLastComponent(name));
    if (!path)
        return nullptr;
    QFile file(*path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return nullptr;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    uint64_t produced = 0;
    const Extraction result = extract(entry, ZipReadBudget::Place::File, [&file](QByteArrayView piece) {
        return file.write(piece.data(), piece.size()) == piece.size();
    }, &produced);
    const bool written = result == Extraction::Done && file.flush();
    file.close();
    if (written) {
        auto node = std::make_shared<ZipFileWrapper>(*path);
        m_charges[node.get()] = {produced, ZipReadBudget::Place::File};
        return node;
    }
    QFile::remove(*path);
    if (result == Extraction::Done)
        m_budget.release(produced, ZipReadBudget::Place::File);
    *tryInMemory = result == Extraction::Done || result == Extraction::SinkFailed;
    return nullptr;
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

std::optional<uint64_t> ZipWrapper::plausibleSize(const SZipFileInfo &entry) const
{
    const std::optional<DataLocation> location = locateData(entry);
    if (!location || entry.compressionMethod > 10)
        return std::nullopt;
    // Deflate gives at most about 1032 bytes for one: a field that promises more lies.
    if (entry.compressionMethod != ZipMethodStored
        && uint64_t(entry.uncompressedSize) > MaximumInflateRatio * location->length + InflateSlack)
        return std::nullopt;
    return entry.uncompressedSize;
}

ZipWrapper::Extraction ZipWrapper::extract(const SZipFileInfo &entry, ZipReadBudget::Place place, const Sink &sink,
                                           uint64_t *produced)
{
    *produced = 0;
    const std::optional<DataLocation> location = locateData(entry);
    if (!location || rangeIsTaken(*location)) // entries may not share their bytes
        return Extraction::Damaged;
    const QByteArrayView bytes =
        QByteArrayView(m_inputData).sliced(qsizetype(location->offset), qsizetype(location->length));
    uLong crc = crc32(0L, Z_NULL, 0);
    bool sinkFailed = false;
    // Every piece is counted before it is handed on, so the read stops the moment
    // it passes its budget.
    auto deliver = [&](QByteArrayView piece) {
        if (!m_budget.produce(uint64_t(piece.size()), place))
            return false;
        *produced += uint64_t(piece.size());
        crc = crc32(crc, reinterpret_cast<const Bytef *>(piece.data()), uInt(piece.size()));
        sinkFailed = !sink(piece);
        return !sinkFailed;
    };

    Extraction result = Extraction::Done;
    if (entry.compressionMethod == ZipMethodStored) {
        for (qsizetype done = 0; done < bytes.size() && result == Extraction::Done; done += PieceSize) {
            if (!deliver(bytes.sliced(done, qMin(PieceSize, bytes.size() - done))))
                result = Extraction::Damaged;
        }
    } else if (entry.compressionMethod <= 10) { // every method up to 10 is taken as raw deflate
        // The size field may fall short by no more than itself (two buffers of that
        // size, as readers of such archives have always allowed); it may not promise
        // more than the compressed bytes can give.
        if (!plausibleSize(entry) || uint64_t(bytes.size()) > m_inflateBudget)
            return Extraction::Damaged;
        m_inflateBudget -= uint64_t(bytes.size());
        result = inflate(bytes, 2 * uint64_t(entry.uncompressedSize), deliver);
    } else {
        return Extraction::Damaged;
    }
    if (result == Extraction::Done && entry.crc32 && uint32_t(crc) != *entry.crc32) {
        OV_LOG(QStringLiteral("An archive entry does not match its CRC-32; it is damaged."));
        result = Extraction::Damaged;
    }
    if (result != Extraction::Done) {
        if (m_budget.exceeded())
            result = Extraction::OverBudget;
        else if (sinkFailed)
            result = Extraction::SinkFailed;
        m_budget.release(*produced, place);
    }
    return result;
}

ZipWrapper::Extraction ZipWrapper::inflate(QByteArrayView compressed, uint64_t limit,
                                           const Sink &deliver)
{
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return Extraction::Damaged;
    // Never a buffer of the size the field claims: the contents come in pieces.
    QByteArray piece(PieceSize, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    uint64_t total = 0;
    Extraction result = Extraction::Damaged;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_out = uInt(piece.size());
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        const qsizetype made = piece.size() - qsizetype(stream.avail_out);
        if (status != Z_OK && status != Z_STREAM_END)
            break; // corrupt, or cut short (no progress possible)
        total += uint64_t(made);
        if (total > limit || (made > 0 && !deliver(QByteArrayView(piece.constData(), made))))
            break;
        if (status == Z_STREAM_END) {
            result = Extraction::Done;
            break;
        }
    }
    inflateEnd(&stream);
    return result;
}

std::optional<QByteArray> ZipWrapper::extractToMemory(const SZipFileInfo &entry, uint64_t *produced)
{
    // Stored contents are there in the archive, so their size is known; inflated
    // ones grow as they come, from at most a mebibyte: that size field is not trusted.
    QByteArray contents;
    contents.reserve(qsizetype(entry.compressionMethod == ZipMethodStored
                                   ? entry.uncompressedSize
                                   : qMin<uint64_t>(entry.uncompressedSize, uint64_t(1) << 20)));
    const Extraction result = extract(entry, ZipReadBudget::Place::Memory, [&contents](QByteArrayView piece) {
        // Doubling, so that a growing entry is copied a few times, not once per piece.
        if (contents.size() + piece.size() > contents.capacity())
            contents.reserve(qMax(2 * contents.capacity(), contents.size() + piece.size()));
        contents.append(piece);
        return true;
    }, produced);
    if (result != Extraction::Done)
        return std::nullopt;
    if (contents.capacity() > contents.size() + contents.size() / 4 + 4096)
        contents.squeeze();
    return contents;
}

std::optional<QByteArray> ZipWrapper::dataForEntry(const SZipFileInfo &entry)
{
    uint64_t produced = 0;
    std::optional<QByteArray> contents = extractToMemory(entry, &produced);
    // Handed to the caller: no longer the read's to hold.
    m_budget.release(produced, ZipReadBudget::Place::Memory);
    return contents;
}

bool ZipWrapper::writeEntry(const SZipFileInfo &entry, QIODevice *stream)
{
    Q_ASSERT_X(stream, "ZipWrapper::writeEntry", "stream != nil");
    if (!stream)
        return false;
    uint64_t produced = 0;
    const Extraction result = extract(entry, ZipReadBudget::Place::File, [stream](QByteArrayView piece) {
        return stream->write(piece.data(), piece.size()) == piece.size();
    }, &produced);
    m_budget.release(produced, ZipReadBudget::Place::File);
    return result == Extraction::Done;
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
