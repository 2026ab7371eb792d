#include "Uuid.h"

#include <QRandomGenerator>

namespace orvane::platform {

QString uuidString()
{
    // The global generator is seeded from the system's source once; drawing every
    // identifier from the system source (as QUuid::createUuid does) and upper-casing
    // its text cost several microseconds each, which dominated opening a document
    // with many tags.
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    uchar bytes[16];
    for (int i = 0; i < 4; ++i) {
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = uchar(words[i] >> (8 * b));
    }
    bytes[6] = uchar((bytes[6] & 0x0F) | 0x40); // version 4 (random)
    bytes[8] = uchar((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static const char digits[] = "0123456789ABCDEF";
    QString text(36, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = u'-';
        *out++ = QLatin1Char(digits[bytes[i] >> 4]);
        *out++ = QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return text;
}

} // namespace orvane::platform
