/*
 * Implements the traditional zip cipher as three keys that start from fixed values, are stirred by
 * each password byte and then by every plain byte, whether encrypting or decrypting. An entry's
 * header and body must therefore go through one object, in order, and each entry needs a new one.
 */
#include "MRBZipCipher.h"

#include <QRandomGenerator>

#include <zlib.h>

namespace orvane {

namespace {

quint32 crcStep(quint32 value, quint8 byte)
{
    static const z_crc_t *table = get_crc_table();
    return quint32(table[(value ^ byte) & 0xff]) ^ (value >> 8);
}

} // namespace

MRBZipCipher::MRBZipCipher(const QByteArray &password)
{
    for (const char c : password)
        update(quint8(c));
}

quint8 MRBZipCipher::keyByte() const
{
    // The key byte comes only from the low 16 bits of the third key, and is taken before the
    // current byte advances the state.
    const quint32 temp = (m_keys[2] & 0xffff) | 2;
    return quint8(((temp * (temp ^ 1)) >> 8) & 0xff);
}

void MRBZipCipher::update(quint8 plain)
{
    m_keys[0] = crcStep(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xff)) * 134775813u + 1;
    m_keys[2] = crcStep(m_keys[2], quint8(m_keys[1] >> 24));
}

quint8 MRBZipCipher::encrypt(quint8 plain)
{
    const quint8 cipher = plain ^ keyByte();
    update(plain);
    return cipher;
}

quint8 MRBZipCipher::decrypt(quint8 cipher)
{
    const quint8 plain = cipher ^ keyByte();
    update(plain);
    return plain;
}

void MRBZipCipher::encrypt(QByteArray &bytes)
{
    for (char &c : bytes)
        c = char(encrypt(quint8(c)));
}

void MRBZipCipher::decrypt(QByteArray &bytes)
{
    for (char &c : bytes)
        c = char(decrypt(quint8(c)));
}

QByteArray MRBZipCipher::encryptedHeader(quint32 crc)
{
    // Positions 0 to 9 are random, and positions 10 and 11 hold CRC bits 16–23 and 24–31.
    // Encrypting the header here leaves the state ready for the entry's body.
    QByteArray header(headerSize, Qt::Uninitialized);
    for (int i = 0; i < headerSize - 2; ++i)
        header[i] = char(QRandomGenerator::system()->bounded(256));
    header[headerSize - 2] = char((crc >> 16) & 0xff);
    header[headerSize - 1] = char((crc >> 24) & 0xff);
    encrypt(header);
    return header;
}

} // namespace orvane
