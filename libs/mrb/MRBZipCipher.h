#pragma once
// The traditional PKWARE zip encryption: a stream cipher of three keys stirred
// by each plain byte, after a 12-byte header whose last byte repeats the high
// byte of the entry's CRC (how a reader tells a wrong password). Written and
// read here because the system's minizip cannot read it and writes it with a
// key schedule that no other program reads.
#include <QByteArray>

namespace orvane {

class MRBZipCipher
{
public:
    static constexpr int headerSize = 12;

    explicit MRBZipCipher(const QByteArray &password);

    quint8 encrypt(quint8 plain);
    quint8 decrypt(quint8 cipher);
    /// Encrypts or decrypts bytes in place.
    void encrypt(QByteArray &bytes);
    void decrypt(QByteArray &bytes);

    /// A new encrypted header for an entry with this CRC (random bytes, then the CRC's two high bytes).
    QByteArray encryptedHeader(quint32 crc);

private:
    quint8 keyByte() const;
    void update(quint8 plain);

    quint32 m_keys[3] = {305419896u, 591751049u, 878082192u};
};

} // namespace orvane
