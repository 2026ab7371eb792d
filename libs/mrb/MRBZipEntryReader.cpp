/*
 * Reads one entry whole into memory after checking its declared sizes against a limit. Plain
 * entries go through minizip's normal decoding. Encrypted ones are fetched raw, decrypted with
 * MRBZipCipher, inflated with zlib and checked against the directory's size and CRC. A successful
 * empty entry gives a non-null empty array, so callers can tell it from a failure.
 */
#include "MRBZipEntryReader.h"

#include "MRBZipCipher.h"

#include <zlib.h>

#include <algorithm>

namespace orvane {

namespace {

constexpr qsizetype blockSize = 8192;

} // namespace

int MRBZipEntryReader::read(unzFile archive, const unz_file_info64 &info, const QByteArray &password, qint64 maxSize,
                            QByteArray *data)
{
    // Both declared sizes are checked before anything is allocated. With maxSize 1000, an entry
    // declaring 1200 bytes fails here without being read.
    if (info.uncompressed_size > quint64(maxSize) || info.compressed_size > quint64(maxSize))
        return UNZ_INTERNALERROR;
    if (!isEncrypted(info))
        return readPlain(archive, info, data);
    // Only a null password means none was given; an empty one is tried as a password.
    if (password.isNull())
        return UNZ_PARAMERROR;
    return readEncrypted(archive, info, password, data);
}

int MRBZipEntryReader::readPlain(unzFile archive, const unz_file_info64 &info, QByteArray *data)
{
    int result = unzOpenCurrentFilePassword(archive, nullptr);
    if (result != UNZ_OK)
        return result;
    // The buffer is sized from the directory's uncompressed size, and an entry that ends before
    // filling it fails with UNZ_ERRNO.
    QByteArray bytes(qsizetype(info.uncompressed_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const int n = unzReadCurrentFile(archive, bytes.data() + filled,
                                         unsigned(std::min(blockSize, bytes.size() - filled)));
        if (n <= 0) {
            result = n < 0 ? n : UNZ_ERRNO;
            break;
        }
        filled += n;
    }
    // Closing checks the CRC of an entry read whole.
    const int closed = unzCloseCurrentFile(archive);
    if (result == UNZ_OK)
        result = closed;
    if (result == UNZ_OK)
        *data = bytes.isEmpty() ? QByteArray("") : bytes;
    return result;
}

int MRBZipEntryReader::readEncrypted(unzFile archive, const unz_file_info64 &info, const QByteArray &password,
                                     QByteArray *data)
{
    int method = 0;
    int level = 0;
    // Raw mode returns the bytes as stored, neither decrypted nor inflated, and reports the method
    // and level.
    int result = unzOpenCurrentFile3(archive, &method, &level, 1, nullptr);
    if (result != UNZ_OK)
        return result;
    QByteArray raw(qsizetype(info.compressed_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < raw.size()) {
        const int n = unzReadCurrentFile(archive, raw.data() + filled, unsigned(std::min(blockSize, raw.size() - filled)));
        if (n <= 0)
            break;
        filled += n;
    }
    unzCloseCurrentFile(archive);
    // The compressed size includes the 12-byte header, so an entry of 112 bytes holds 12 header
    // bytes and 100 bytes of data. Only stored and deflated data are accepted.
    if (filled != raw.size() || raw.size() < MRBZipCipher::headerSize || (method != 0 && method != Z_DEFLATED))
        return UNZ_BADZIPFILE;

    // The header is decrypted together with the data because the key stream for the data depends
    // on the cipher having run through the header first.
    MRBZipCipher(password).decrypt(raw);
    // The header's last byte repeats the CRC's high byte (or, with a data
    // descriptor, the time's): a wrong password shows there.
    const quint8 check = (info.flag & 8) ? quint8((info.dosDate >> 8) & 0xff) : quint8(info.crc >> 24);
    if (quint8(raw.at(MRBZipCipher::headerSize - 1)) != check)
        return UNZ_CRCERROR;
    const QByteArray stored = raw.mid(MRBZipCipher::headerSize);

    QByteArray plain;
    // A deflated entry that declares no bytes is not inflated at all, but the size and CRC checks
    // below still apply.
    if (method == 0 || info.uncompressed_size == 0) {
        plain = method == 0 ? stored : QByteArray();
    } else {
        plain = QByteArray(qsizetype(info.uncompressed_size), Qt::Uninitialized);
        z_stream stream{};
        // This is raw deflate, as zip stores it. One Z_FINISH call into a buffer of exactly the
        // declared size must both end the stream and fill the buffer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return UNZ_INTERNALERROR;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stored.constData()));
        stream.avail_in = uInt(stored.size());
        stream.next_out = reinterpret_cast<Bytef *>(plain.data());
        stream.avail_out = uInt(plain.size());
        const int inflated = inflate(&stream, Z_FINISH);
        const bool whole = inflated == Z_STREAM_END && stream.total_out == uLong(plain.size());
        inflateEnd(&stream);
        if (!whole)
            return UNZ_CRCERROR;
    }
    if (quint64(plain.size()) != info.uncompressed_size ||
        crc32(0, reinterpret_cast<const Bytef *>(plain.constData()), uInt(plain.size())) != info.crc)
        return UNZ_CRCERROR;
    *data = plain.isEmpty() ? QByteArray("") : plain;
    return UNZ_OK;
}

} // namespace orvane
