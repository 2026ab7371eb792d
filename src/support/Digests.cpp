/*
 * MD5 helpers over QCryptographicHash: the raw 16-byte digest and its lower-case hex form.
 */
#include "Digests.h"

#include <QCryptographicHash>

namespace orvane {

QByteArray md5Digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QString md5HexString(const QByteArray &bytes)
{
    return QString::fromLatin1(md5Digest(bytes).toHex());
}

} // namespace orvane
