#pragma once
// Reads the current entry of an open minizip archive whole, including entries
// under the traditional zip encryption, which the system's minizip is built
// unable to read (see MRBZipCipher).
#include <QByteArray>

#include <minizip/unzip.h>

namespace orvane {

class MRBZipEntryReader
{
public:
    /// True when the entry is encrypted.
    static bool isEncrypted(const unz_file_info64 &info) { return (info.flag & 1) != 0; }

    /// Reads the current entry (described by info) into data, decrypting it with
    /// password when it is encrypted. Returns 0, or minizip's code: -102 for an
    /// encrypted entry without a password, -105 for a wrong password or damaged
    /// data, -104 for an entry larger than maxSize.
    static int read(unzFile archive, const unz_file_info64 &info, const QByteArray &password, qint64 maxSize,
                    QByteArray *data);

private:
    static int readPlain(unzFile archive, const unz_file_info64 &info, QByteArray *data);
    static int readEncrypted(unzFile archive, const unz_file_info64 &info, const QByteArray &password,
                             QByteArray *data);
};

} // namespace orvane
