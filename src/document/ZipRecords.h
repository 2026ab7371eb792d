#pragma once
// The on-disk records of the zip archives the document package uses: local file
// header, central-directory record and end-of-central-directory record, all
// little-endian, and the functions that unpack and write them.
#include <QByteArrayView>

#include <cstdint>
#include <optional>

class QIODevice;

namespace orvane {

inline constexpr uint32_t ZipLocalFileHeaderSignature = 0x04034B50;
inline constexpr uint32_t ZipFileHeaderSignature = 0x02014B50;
inline constexpr uint32_t ZipDirectorySignature = 0x06054B50;
inline constexpr int ZipLocalFileHeaderSize = 30;
inline constexpr int ZipFileHeaderSize = 46;
inline constexpr int ZipDirectorySize = 22;

inline constexpr uint16_t ZipVersionMadeBy = 0x0317; // Unix host, format version 2.3
inline constexpr uint16_t ZipVersionToExtract = 10;
inline constexpr uint16_t ZipFlagUtf8Name = 0x0800; // general-purpose bit 11: the name is UTF-8
inline constexpr uint16_t ZipMethodStored = 0;
inline constexpr uint16_t ZipMethodDeflated = 8;
inline constexpr uint32_t ZipDirectoryAttributes = 0x41ED0000; // mode 040755 in the high half
inline constexpr uint32_t ZipFileAttributes = 0x81A40000;      // mode 0100644 in the high half

/// The size block embedded in a central-directory record.
struct SZIPFileDataDescriptor {
    uint32_t CRC32 = 0;
    uint32_t CompressedSize = 0;
    uint32_t UncompressedSize = 0;
};

/// One central-directory record (46 bytes on disk, the name follows).
struct SFileHeader {
    uint32_t Signature = 0;
    uint16_t VersionPacked = 0;
    uint16_t VersionToExtract = 0;
    uint16_t GeneralBitFlag = 0;
    uint16_t CompressionMethod = 0;
    uint16_t LastModFileTime = 0;
    uint16_t LastModFileDate = 0;
    SZIPFileDataDescriptor DataDescriptor;
    uint16_t FilenameLength = 0;
    uint16_t ExtraFieldLength = 0;
    uint16_t CommentLength = 0;
    uint16_t DiskNumberStart = 0;
    uint16_t InternalFileAttr = 0;
    uint32_t ExternalFileAttr = 0;
    uint32_t LocalHeaderOffset = 0;
};

/// A local file header (30 bytes on disk, the name and the entry's data follow).
struct SLocalFileHeader {
    uint32_t Signature = 0;
    uint16_t VersionToExtract = 0;
    uint16_t GeneralBitFlag = 0;
    uint16_t CompressionMethod = 0;
    uint16_t LastModFileTime = 0;
    uint16_t LastModFileDate = 0;
    uint32_t CRC32 = 0;
    uint32_t CompressedSize = 0;
    uint32_t UncompressedSize = 0;
    uint16_t FilenameLength = 0;
    uint16_t ExtraFieldLength = 0;
};

/// The end-of-central-directory record (22 bytes on disk).
struct SDirectory {
    uint32_t Signature = 0;
    uint16_t NumberOfThisDisk = 0;
    uint16_t DiskWithCentralDirectory = 0;
    uint16_t EntriesOnThisDisk = 0;
    uint16_t EntriesTotal = 0;
    uint32_t CentralDirectorySize = 0;
    uint32_t CentralDirectoryOffset = 0;
    uint16_t CommentLength = 0;
};

/// What the reader takes from a record to build a node. A `dataOffset` of 0 means
/// "not known yet": it is found from the local header. The contents must match
/// `crc32` when it is given (the reader always gives the record's).
struct SZipFileInfo {
    uint32_t localHeaderOffset = 0;
    uint32_t dataOffset = 0;
    uint16_t compressionMethod = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    std::optional<uint32_t> crc32;
};

/// Unpacks a central-directory record from the first 46 bytes of `source`; a
/// shorter source leaves `destination` zeroed (so its signature does not match).
void ZKReadSFileHeader(SFileHeader &destination, QByteArrayView source);
/// Unpacks a local file header from the first 30 bytes of `source`; a shorter
/// source leaves `destination` zeroed.
void ZKReadSLocalFileHeader(SLocalFileHeader &destination, QByteArrayView source);

/// Write a record field by field; return the bytes written (30, 46 or 22 on
/// success; 0 without a stream).
qint64 ZKWriteSLocalFileHeader(QIODevice *stream, SLocalFileHeader header);
qint64 ZKWriteSFileHeader(QIODevice *stream, SFileHeader header);
qint64 ZKWriteSDirectory(QIODevice *stream, SDirectory directory);

} // namespace orvane
