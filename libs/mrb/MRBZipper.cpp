/*
 * Writes zip archives from files on disk and reads entries back, on top of minizip. Writing builds
 * the archive in a temporary file through SafeFileWriter. Each file is either streamed through
 * minizip or, when a password is given, compressed and encrypted here and handed over raw.
 * Extracting walks every entry, maps its name to a path that must stay inside the destination's
 * canonical path, and writes each file through QSaveFile. Single entries are read through
 * MRBZipEntryReader with a size limit, found by name or by positions that
 * filesPositionMapOfZipFile collected.
 */
#include "MRBZipper.h"

#include "MRBZipCipher.h"
#include "MRBZipEntryReader.h"

#include "platform/documents/SafeFileWriter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

namespace orvane {

namespace {

// Size of the shared buffer that plain entries are streamed through, both when zipping and when
// extracting.
constexpr qsizetype blockSize = 8192;
constexpr uLong nameBufferSize = 1024;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// The current entry's name read into the fixed buffer; truncated tells whether it did not fit.
QString currentEntryName(unzFile archive, unz_file_info64 *info, bool *truncated = nullptr)
{
    // unzGetCurrentFileInfo64 fills at most this many bytes, so the length is capped at 1023
    // below. A 1500-byte name comes back cut to its first 1023 bytes, with truncated set.
    char name[nameBufferSize] = {};
    unz_file_info64 local{};
    unz_file_info64 &entry = info ? *info : local;
    if (unzGetCurrentFileInfo64(archive, &entry, name, nameBufferSize, nullptr, 0, nullptr, 0) != UNZ_OK)
        return {};
    const bool cut = entry.size_filename >= nameBufferSize;
    if (cut)
        OV_LOG(QStringLiteral("Filename is truncated. Buffer is too small."));
    if (truncated)
        *truncated = cut;
    return QString::fromUtf8(name, qsizetype(qstrnlen(name, nameBufferSize - 1)));
}

// The local path an entry extracts to; null when the name is absolute or would
// leave the destination (whose canonical path is given).
QString entryTargetPath(const QString &destination, QString name)
{
    // Trailing separators are dropped, so a folder entry "a/b/" maps to the same path as "a/b".
    while (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
        name.chop(1);
    if (name.isEmpty() || name.contains(QChar(u'\0')) || name.startsWith(QLatin1Char('/')) ||
        name.startsWith(QLatin1Char('\\')))
        return {};
    // cleanPath resolves ".." before the prefix test. With destination "/d", "a/../../x" becomes
    // "/x" and is refused, "a/.." becomes "/d" and fails because the test needs a following slash,
    // and "a/./b" becomes "/d/a/b".
    const QString target = QDir::cleanPath(destination + QLatin1Char('/') + name);
    return target.startsWith(destination + QLatin1Char('/')) ? target : QString();
}

// True when the existing folder resolves, through any links, to destination or below.
bool staysInside(const QString &destination, const QString &folder)
{
    // canonicalFilePath is empty for a path that does not exist, and that case counts as outside.
    const QString real = QFileInfo(folder).canonicalFilePath();
    return !real.isEmpty() && (real == destination || real.startsWith(destination + QLatin1Char('/')));
}

tm_zip zipDate(const QDateTime &local)
{
    const QDate day = local.date();
    const QTime time = local.time();
    // tm_zip counts months from 0, hence the minus one; the year is stored whole.
    return tm_zip{uInt(time.second()), uInt(time.minute()), uInt(time.hour()),
                  uInt(day.day()),     uInt(day.month() - 1), uInt(day.year())};
}

QDateTime entryDate(const tm_unz &date)
{
    // minizip gives the full year; a count from 1900 is turned into one.
    const int year = date.tm_year < 1900 ? int(date.tm_year) + 1900 : int(date.tm_year);
    // minizip counts months from 0, so one is added here. The time is read as local time, matching
    // how zipDate stores it.
    return QDateTime(QDate(year, int(date.tm_mon) + 1, int(date.tm_mday)),
                     QTime(int(date.tm_hour), int(date.tm_min), int(date.tm_sec)), Qt::LocalTime);
}

// Raw deflate (no zlib wrapper) of bytes at level; null on failure.
QByteArray deflated(const QByteArray &bytes, int level)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound leaves room for the whole output, so a single Z_FINISH call can finish the
    // stream. The negative window size selects raw deflate, as zip stores it.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return done ? out : QByteArray();
}

// An encrypted entry: compressed and encrypted here, handed to minizip as raw data.
int addEncryptedFile(zipFile archive, QFile &file, const QString &name, const QByteArray &password, int method,
                     int level, const zip_fileinfo &info)
{
    // The whole file is read into memory, so a file above maxReadSize is refused before reading.
    if (file.size() > MRBZipper::maxReadSize)
        return ZIP_ERRNO;
    const QByteArray plain = file.readAll();
    if (plain.size() != file.size()) {
        std::printf("error in reading %s\n", nativePath(file.fileName()).constData());
        return ZIP_ERRNO;
    }
    // The CRC is taken over the plain bytes, because the directory records that value and the
    // header's last byte repeats it.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(plain.constData()), uInt(plain.size())));
    QByteArray body = method == 0 ? plain : deflated(plain, level);
    if (body.isNull() && !plain.isEmpty())
        return ZIP_INTERNALERROR;
    // One cipher runs through the header and then the body, because the body's key stream depends
    // on the header having been encrypted first.
    MRBZipCipher cipher(password);
    QByteArray data = cipher.encryptedHeader(crc);
    cipher.encrypt(body);
    data += body;
    constexpr uLong encryptedFlag = 1;
    // The raw argument 1 makes minizip write the bytes as given. The flag marks the entry as
    // encrypted, and zip64 is used from 4 GiB minus one byte.
    int result = zipOpenNewFileInZip4_64(archive, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         method, level, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                         encryptedFlag, plain.size() >= 0xffffffffLL ? 1 : 0);
    if (result != ZIP_OK)
        return result;
    result = zipWriteInFileInZip(archive, data.constData(), unsigned(data.size()));
    // minizip saw only the processed bytes, so the plain size and CRC are given to it here. The
    // entry is closed even after a write error, and the first error is returned.
    const int closed = zipCloseFileInZipRaw64(archive, ZPOS64_T(plain.size()), uLong(crc));
    return result != ZIP_OK ? result : closed;
}

// One file into the open archive; 0 or the first error.
int addFile(zipFile archive, const QString &path, const QString &name, const QString &password, int compression,
            std::vector<char> &buffer)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ZIP_ERRNO;
    zip_fileinfo info{};
    info.tmz_date = zipDate(QFileInfo(path).lastModified().toLocalTime());
    // The compression value doubles as the deflate level; 0 stores the file uncompressed.
    const int method = compression != 0 ? Z_DEFLATED : 0;
    // Passwords are handed over as ASCII text.
    if (!password.isNull())
        return addEncryptedFile(archive, file, name, password.toLatin1(), method, compression, info);

    // Without a password, minizip compresses the data and computes the CRC itself as the bytes are
    // written.
    int result = zipOpenNewFileInZip3_64(archive, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         method, compression, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                         0, file.size() >= 0xffffffffLL ? 1 : 0);
    if (result != ZIP_OK)
        return result;
    // Reading stops at end of file or at the first read or write error; the entry is closed either
    // way.
    for (;;) {
        const qint64 n = file.read(buffer.data(), qint64(buffer.size()));
        if (n < 0) {
            result = ZIP_ERRNO;
            break;
        }
        if (n == 0)
            break;
        result = zipWriteInFileInZip(archive, buffer.data(), unsigned(n));
        if (result != ZIP_OK)
            break;
    }
    const int closed = zipCloseFileInZip(archive);
    return result != ZIP_OK ? result : closed;
}

// Copies the open current entry into file in blocks; 0 or the first error.
int copyCurrentEntry(unzFile archive, QSaveFile &file, std::vector<char> &buffer)
{
    // Here minizip decodes the entry itself. The close result counts only when reading succeeded.
    int result = unzOpenCurrentFilePassword(archive, nullptr);
    if (result != UNZ_OK)
        return result;
    for (;;) {
        const int n = unzReadCurrentFile(archive, buffer.data(), unsigned(buffer.size()));
        if (n < 0) {
            result = n;
            break;
        }
        if (n == 0)
            break;
        // A short write to the save file becomes FileError.
        if (file.write(buffer.data(), n) != n) {
            result = MRBZipper::FileError;
            break;
        }
    }
    const int closed = unzCloseCurrentFile(archive);
    return result == UNZ_OK ? closed : result;
}

// One file entry into destination; 0 or the first error.
int extractFile(unzFile archive, const QString &destination, const QString &target, const unz_file_info64 &info,
                const QByteArray &password, std::vector<char> &buffer)
{
    const QString folder = QFileInfo(target).path();
    // The folder must exist before the check, because staysInside resolves only existing paths.
    if (!QDir().mkpath(folder))
        return MRBZipper::InternalError;
    // A folder that resolves outside the destination, or an existing link at the target, refuses
    // the entry before anything is written.
    if (!staysInside(destination, folder) || QFileInfo(target).isSymLink())
        return MRBZipper::BadZipFile;
    // The file at target is replaced only once the new one is complete.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return MRBZipper::InternalError;
    int result = UNZ_OK;
    // Encrypted entries are read whole, up to maxReadSize, because they are decrypted and checked
    // in memory. Plain ones stream through the buffer.
    if (MRBZipEntryReader::isEncrypted(info)) {
        QByteArray data;
        result = MRBZipEntryReader::read(archive, info, password, MRBZipper::maxReadSize, &data);
        if (result == UNZ_OK && file.write(data) != data.size())
            result = MRBZipper::FileError;
    } else {
        result = copyCurrentEntry(archive, file, buffer);
    }
    if (result != UNZ_OK) {
        // Cancelling discards the temporary file, so an existing file at target stays as it was.
        file.cancelWriting();
        return result;
    }
    if (!file.commit())
        return MRBZipper::FileError;
    const QDateTime date = entryDate(info.tmu_date);
    // Setting the times needs the file open. If opening fails, the times stay as written and the
    // entry still counts as extracted.
    QFile written(target);
    if (written.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        written.setFileTime(date, QFileDevice::FileModificationTime);
        written.setFileTime(date, QFileDevice::FileAccessTime);
    }
    return UNZ_OK;
}

// Passwords of the read operations are UTF-8; none stays null.
QByteArray passwordBytes(const QString &password)
{
    return password.isNull() ? QByteArray() : password.toUtf8();
}

void logReadFailure(int result, const unz_file_info64 &info, const QString &message)
{
    // An InternalError for an entry above maxReadSize is logged with the size that was refused;
    // every other failure is logged with the given message.
    if (result == MRBZipper::InternalError && info.uncompressed_size > quint64(MRBZipper::maxReadSize))
        OV_LOG(QStringLiteral("Can't allocate memory of size %1").arg(info.uncompressed_size));
    else
        OV_LOG(message);
}

} // namespace

int MRBZipper::zipFiles(const QStringList &names, const QString &rootPath, const QString &archivePath,
                        const QString &password, int compression)
{
    // Nothing is written without an archive path.
    if (archivePath.isEmpty())
        return ParameterError;
    QString path = archivePath;
    // A path without a suffix gets ".zip", so "backup" is written as "backup.zip".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".zip");
    // Names are joined to the root with a slash. Root "/r" and name "sub/a.txt" read
    // "/r/sub/a.txt" and store it under "sub/a.txt".
    const QString root = rootPath.isNull() ? QDir::currentPath() : rootPath;
    std::vector<char> buffer(blockSize);

    int result = ZIP_OK;
    platform::Error error;
    // The lambda builds the archive at the temporary path it is given. It returns true only when
    // every added file and the archive's close succeeded, and result keeps the first error code
    // for the caller.
    const bool replaced = platform::SafeFileWriter::replace(
        path,
        [&](const QString &temporaryPath, platform::Error *) {
            zipFile archive = zipOpen64(nativePath(temporaryPath).constData(), APPEND_STATUS_CREATE);
            if (!archive) {
                result = FileError;
                return false;
            }
            for (const QString &name : names) {
                const QString file = root + QLatin1Char('/') + name;
                // A name with no file behind it is skipped without an error.
                if (!QFileInfo::exists(file))
                    continue;
                result = addFile(archive, file, name, password, compression, buffer);
                if (result != ZIP_OK)
                    break;
            }
            const int closed = zipClose(archive, nullptr);
            if (result == ZIP_OK)
                result = closed;
            return result == ZIP_OK;
        },
        &error);
    // A failure of the replacement itself, after the archive was built, is reported as FileError.
    // An earlier error code is kept as it is.
    if (!replaced && result == ZIP_OK) {
        OV_LOG(QStringLiteral("The archive %1 could not be written: %2").arg(path, error.toString()));
        result = FileError;
    }
    return result;
}

int MRBZipper::zipFilesAtPath(const QString &path, const QString &archivePath, const QString &password)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return ParameterError;
    if (info.isDir()) {
        // Sub-folders are not descended into, so they are left out.
        const QStringList names = QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        // Both folders and single files are written with level-1 deflate.
        return zipFiles(names, path, archivePath, password, 1);
    }
    return zipFiles({info.fileName()}, info.path(), archivePath, password, 1);
}

int MRBZipper::unzipFileAtPath(const QString &archivePath, const QString &destination, const QString &password)
{
    if (!QFileInfo(archivePath).isFile()) {
        OV_LOG(QStringLiteral("No zip file at location: %1").arg(archivePath));
        return FileError;
    }
    unzFile archive = unzOpen64(nativePath(archivePath).constData());
    if (!archive) {
        OV_LOG(QStringLiteral("Invalid zip file at location: %1").arg(archivePath));
        return FileError;
    }
    // The destination is created first, because its canonical path, which every prefix test needs,
    // exists only for an existing folder. An empty canonical path fails with FileError.
    QDir().mkpath(destination);
    const QString root = QFileInfo(destination).canonicalFilePath();
    // Extraction hands the password over as Latin-1, while the read calls below use UTF-8.
    const QByteArray secret = password.isNull() ? QByteArray() : password.toLatin1();
    std::vector<char> buffer(blockSize);

    int result = root.isEmpty() ? FileError : unzGoToFirstFile(archive);
    while (result == UNZ_OK) {
        unz_file_info64 info{};
        const QString name = currentEntryName(archive, &info);
        const QString target = entryTargetPath(root, name);
        // The first refused entry stops extraction with BadZipFile, and entries written before it
        // stay.
        if (target.isNull()) {
            OV_LOG(QStringLiteral("The zip entry “%1” is refused: it would be written outside %2.").arg(name, destination));
            result = BadZipFile;
            break;
        }
        // The raw name is tested here, because target has its trailing separators removed. A
        // folder entry is created and then checked through its resolved path.
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) {
            if (!QDir().mkpath(target))
                result = FileError;
            else if (!staysInside(root, target))
                result = BadZipFile;
        } else {
            result = extractFile(archive, root, target, info, secret, buffer);
        }
        if (result != UNZ_OK)
            break;
        // Reaching the end of the list is the normal finish and becomes success.
        result = unzGoToNextFile(archive);
        if (result == UNZ_END_OF_LIST_OF_FILE) {
            result = UNZ_OK;
            break;
        }
    }
    unzClose(archive);
    return result;
}

QString MRBZipper::fileNameOfZipFile(const QString &archivePath, const MRBZipFilePosition &position)
{
    unzFile archive = unzOpen64(nativePath(archivePath).constData());
    if (!archive) {
        OV_LOG(QStringLiteral("Can't open file %1").arg(archivePath));
        return {};
    }
    // The position is one that filesPositionMapOfZipFile returned, so minizip jumps to the entry
    // without scanning names.
    unz64_file_pos filePosition{position.directoryOffset, position.entryNumber};
    QString name;
    if (unzGoToFilePos64(archive, &filePosition) == UNZ_OK)
        name = currentEntryName(archive, nullptr);
    unzClose(archive);
    return name;
}

QMap<QString, MRBZipFilePosition> MRBZipper::filesPositionMapOfZipFile(const QString &archivePath)
{
    QMap<QString, MRBZipFilePosition> map;
    unzFile archive = unzOpen64(nativePath(archivePath).constData());
    if (archive) {
        // Entries are walked in directory order. A truncated name or a position that cannot be
        // read ends the walk, and what was already mapped is kept.
        for (int result = unzGoToFirstFile(archive); result == UNZ_OK; result = unzGoToNextFile(archive)) {
            bool truncated = false;
            const QString name = currentEntryName(archive, nullptr, &truncated);
            unz64_file_pos position{};
            if (truncated || unzGetFilePos64(archive, &position) != UNZ_OK)
                break;
            // For duplicate names, the later entry's position wins, since insert replaces.
            map.insert(name, MRBZipFilePosition{position.pos_in_zip_directory, position.num_of_file});
        }
        unzClose(archive);
    }
    OV_LOG(QStringLiteral("Files position map count: %1").arg(map.size()));
    return map;
}

QByteArray MRBZipper::readDataFromZipFile(const QString &archivePath, const MRBZipFilePosition &position,
                                          const QString &password)
{
    unzFile archive = unzOpen64(nativePath(archivePath).constData());
    if (!archive)
        return {};
    unz64_file_pos filePosition{position.directoryOffset, position.entryNumber};
    QByteArray data;
    unz_file_info64 info{};
    // The info call passes no buffers, so only the metadata is filled.
    if (unzGoToFilePos64(archive, &filePosition) == UNZ_OK &&
        unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
        const int result = MRBZipEntryReader::read(archive, info, passwordBytes(password), maxReadSize, &data);
        if (result != UNZ_OK)
            logReadFailure(result, info, QStringLiteral("%1. Unable to read image data %2")
                                             .arg(result)
                                             .arg(QFileInfo(archivePath).fileName()));
    }
    unzClose(archive);
    // An empty entry gives nothing, like a failure.
    return data.isEmpty() ? QByteArray() : data;
}

QByteArray MRBZipper::readDataFromZipFile(const QString &archivePath, const QString &fileName,
                                          const QString &password)
{
    if (!QFileInfo(archivePath).isFile()) {
        OV_LOG(QStringLiteral("No zip-file found at %1").arg(archivePath));
        return {};
    }
    unzFile archive = unzOpen64(nativePath(archivePath).constData());
    if (!archive) {
        OV_LOG(QStringLiteral("Can't open file %1").arg(archivePath));
        return {};
    }
    QByteArray data;
    unz_file_info64 info{};
    // The name must match the stored name exactly, including case.
    if (unzLocateFile(archive, fileName.toUtf8().constData(), 1) != UNZ_OK) {
        OV_LOG(QStringLiteral("No file found %1 in zip %2").arg(fileName, archivePath));
    } else if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        OV_LOG(QStringLiteral("Can't obtain %1 file metadata").arg(fileName));
    } else {
        const int result = MRBZipEntryReader::read(archive, info, passwordBytes(password), maxReadSize, &data);
        // For an encrypted entry, this is the code that read returns when no password is given.
        if (result == UNZ_PARAMERROR)
            OV_LOG(QStringLiteral("Can't open %1 file in zip").arg(fileName));
        else if (result != UNZ_OK)
            logReadFailure(result, info,
                           QStringLiteral("Actual buffer size = %1. Unable to read file %2 data").arg(result).arg(fileName));
    }
    unzClose(archive);
    // Unlike the position overload, an empty entry here gives a non-null empty array, while any
    // failure gives null.
    return data;
}

} // namespace orvane
