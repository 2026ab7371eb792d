/*
 * Packs and unpacks the fixed-size zip records in little-endian order, one field at a time in the
 * order of the record layout. The read functions reset the destination first and leave it all zero
 * when the source is shorter than the record. The write functions fill a FieldWriter sized to the
 * record and assert that every byte was filled. They then write it in one call and return the
 * bytes written, or 0 for a null stream or a failed write.
 */
#include "ZipRecords.h"

#include <QIODevice>
#include <QtEndian>

namespace orvane {

namespace {

// Reads little-endian fields one after the other from a buffer.
class FieldReader {
public:
    // Has no bounds of its own; each caller checks that the source holds the whole record before
    // reading.
    explicit FieldReader(const char *bytes) : m_bytes(reinterpret_cast<const uchar *>(bytes)) {}
    uint16_t u16() { return take<uint16_t>(); }
    uint32_t u32() { return take<uint32_t>(); }

private:
    template <typename T> T take()
    {
        const T value = qFromLittleEndian<T>(m_bytes);
        m_bytes += sizeof(T);
        return value;
    }
    const uchar *m_bytes;
};

// Packs little-endian fields into a fixed-size buffer, then writes it in one go.
template <int Size> class FieldWriter {
public:
    FieldWriter &u16(uint16_t value) { return put(value); }
    FieldWriter &u32(uint32_t value) { return put(value); }

    qint64 writeTo(QIODevice *stream) const
    {
        // The fields chained below add up to 30, 46 and 22 bytes, which must equal the matching
        // size constants.
        Q_ASSERT(m_used == Size);
        const qint64 written = stream->write(reinterpret_cast<const char *>(m_bytes), Size);
        // A write error gives 0, and a short write returns the count actually written.
        return written < 0 ? 0 : written;
    }

private:
    template <typename T> FieldWriter &put(T value)
    {
        qToLittleEndian<T>(value, m_bytes + m_used);
        m_used += int(sizeof(T));
        return *this;
    }
    uchar m_bytes[Size] = {};
    int m_used = 0;
};

} // namespace

void ZKReadSFileHeader(SFileHeader &destination, QByteArrayView source)
{
    destination = SFileHeader{};
    // A source that is too short leaves the all-zero record set just above.
    if (source.size() < ZipFileHeaderSize)
        return;
    FieldReader in(source.data());
    // Reads the signature, six 16-bit fields, the three 32-bit descriptor fields, five 16-bit
    // fields, then the 32-bit attributes and offset: 46 bytes.
    destination.Signature = in.u32();
    destination.VersionPacked = in.u16();
    destination.VersionToExtract = in.u16();
    destination.GeneralBitFlag = in.u16();
    destination.CompressionMethod = in.u16();
    destination.LastModFileTime = in.u16();
    destination.LastModFileDate = in.u16();
    destination.DataDescriptor.CRC32 = in.u32();
    destination.DataDescriptor.CompressedSize = in.u32();
    destination.DataDescriptor.UncompressedSize = in.u32();
    destination.FilenameLength = in.u16();
    destination.ExtraFieldLength = in.u16();
    destination.CommentLength = in.u16();
    destination.DiskNumberStart = in.u16();
    destination.InternalFileAttr = in.u16();
    destination.ExternalFileAttr = in.u32();
    destination.LocalHeaderOffset = in.u32();
}

void ZKReadSLocalFileHeader(SLocalFileHeader &destination, QByteArrayView source)
{
    destination = SLocalFileHeader{};
    if (source.size() < ZipLocalFileHeaderSize)
        return;
    FieldReader in(source.data());
    // The local record has no packed version, comment, disk, attribute or offset fields, so it is
    // 30 bytes.
    destination.Signature = in.u32();
    destination.VersionToExtract = in.u16();
    destination.GeneralBitFlag = in.u16();
    destination.CompressionMethod = in.u16();
    destination.LastModFileTime = in.u16();
    destination.LastModFileDate = in.u16();
    destination.CRC32 = in.u32();
    destination.CompressedSize = in.u32();
    destination.UncompressedSize = in.u32();
    destination.FilenameLength = in.u16();
    destination.ExtraFieldLength = in.u16();
}

qint64 ZKWriteSLocalFileHeader(QIODevice *stream, SLocalFileHeader header)
{
    // A null stream writes nothing and reports 0 bytes.
    if (!stream)
        return 0;
    FieldWriter<ZipLocalFileHeaderSize> out;
    // Writes the same fields in the same order as ZKReadSLocalFileHeader reads them.
    out.u32(header.Signature).u16(header.VersionToExtract).u16(header.GeneralBitFlag)
        .u16(header.CompressionMethod).u16(header.LastModFileTime).u16(header.LastModFileDate)
        .u32(header.CRC32).u32(header.CompressedSize).u32(header.UncompressedSize)
        .u16(header.FilenameLength).u16(header.ExtraFieldLength);
    return out.writeTo(stream);
}

qint64 ZKWriteSFileHeader(QIODevice *stream, SFileHeader header)
{
    if (!stream)
        return 0;
    FieldWriter<ZipFileHeaderSize> out;
    // Mirrors ZKReadSFileHeader field for field.
    out.u32(header.Signature).u16(header.VersionPacked).u16(header.VersionToExtract)
        .u16(header.GeneralBitFlag).u16(header.CompressionMethod).u16(header.LastModFileTime)
        .u16(header.LastModFileDate).u32(header.DataDescriptor.CRC32)
        .u32(header.DataDescriptor.CompressedSize).u32(header.DataDescriptor.UncompressedSize)
        .u16(header.FilenameLength).u16(header.ExtraFieldLength).u16(header.CommentLength)
        .u16(header.DiskNumberStart).u16(header.InternalFileAttr).u32(header.ExternalFileAttr)
        .u32(header.LocalHeaderOffset);
    return out.writeTo(stream);
}

qint64 ZKWriteSDirectory(QIODevice *stream, SDirectory directory)
{
    if (!stream)
        return 0;
    // The end record is 22 bytes: the signature, the zero disk numbers, two entry counts, the
    // directory's size and offset, and the comment length.
    FieldWriter<ZipDirectorySize> out;
    // Both disk numbers are always 0: one 4-byte zero.
    out.u32(directory.Signature).u32(0).u16(directory.EntriesOnThisDisk).u16(directory.EntriesTotal)
        .u32(directory.CentralDirectorySize).u32(directory.CentralDirectoryOffset)
        .u16(directory.CommentLength);
    return out.writeTo(stream);
}

} // namespace orvane
