#pragma once
// MD5 digests for the support protocol's ticket digest. MD5 is what the support
// server checks; it is not used for anything that needs collision resistance.
#include <QByteArray>
#include <QString>

namespace orvane {

/// The 16-byte MD5 digest of the bytes.
QByteArray md5Digest(const QByteArray &bytes);
/// The MD5 digest as 32 lower-case hexadecimal digits.
QString md5HexString(const QByteArray &bytes);

} // namespace orvane
