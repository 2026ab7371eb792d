/*
 * Converts between four-character text and a 32-bit code, first character in the high byte, so
 * fourCharCodeText undoes fourCharCode for four Latin-1 characters.
 */
#include "SpeechTypes.h"

namespace orvane::platform {

uint32_t fourCharCode(const QString &text)
{
    // The true argument truncates longer texts to four bytes; "ab" becomes "ab  ", giving
    // 0x61622020.
    const QByteArray latin = text.toLatin1().leftJustified(4, ' ', true);
    return (uint32_t(uint8_t(latin[0])) << 24) | (uint32_t(uint8_t(latin[1])) << 16)
         | (uint32_t(uint8_t(latin[2])) << 8) | uint32_t(uint8_t(latin[3]));
}

QString fourCharCodeText(uint32_t code)
{
    const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    return QString::fromLatin1(bytes, 4);
}

} // namespace orvane::platform
