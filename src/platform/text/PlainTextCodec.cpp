/*
 * Detects and decodes the encoding of plain text. detectEncoding checks, in order, a byte-order
 * mark, UTF-16 by its zero bytes, strict UTF-8, and otherwise falls back to Windows-1252. decode
 * and decodeHead both run detection, skip the mark, and decode through Qt or CodePageDecoder.
 * decodeHead also trims the cut so that only whole characters come out.
 */
#include "PlainTextCodec.h"

#include "CodePageDecoder.h"

#include <QStringDecoder>

#include <algorithm>

namespace orvane::platform {

namespace {

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView data)
{
    // Stateless: each call decodes its data fresh.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(data);
}

// UTF-16 without a mark: in ASCII-heavy text one byte of each pair is zero.
bool looksLikeUtf16(const QByteArray &data, bool *littleEndian)
{
    // Data of odd length, or under 4 bytes, are never taken for UTF-16.
    if (data.size() < 4 || data.size() % 2 != 0)
        return false;
    qsizetype evenZeros = 0, oddZeros = 0;
    const qsizetype pairs = data.size() / 2;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        evenZeros += data[i] == 0;
        oddZeros += data[i + 1] == 0;
    }
    // Little-endian when at least 40% of odd-position bytes are zero and under 10% of even ones
    // are; "ab" as 61 00 62 00 has two odd zeros in two pairs.
    if (oddZeros * 10 >= pairs * 4 && evenZeros * 10 < pairs) {
        *littleEndian = true;
        return true;
    }
    if (evenZeros * 10 >= pairs * 4 && oddZeros * 10 < pairs) {
        *littleEndian = false;
        return true;
    }
    return false;
}

} // namespace

bool PlainTextCodec::isValidUtf8(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const uint8_t *>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        const uint8_t c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        // Leads C0, C1 and F5 and above are refused, as are stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
        else return false;
        // A sequence whose last byte lies past the end is truncated and fails.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms (E0 80 80), values past U+10FFFF and surrogates (ED A0 80) fail.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

PlainTextCodec::Encoding PlainTextCodec::detectEncoding(const QByteArray &data, qsizetype *markLength)
{
    qsizetype mark = 0;
    Encoding encoding;
    // The UTF-32 LE mark is tested before UTF-16 LE, whose mark is its prefix.
    if (data.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4))) {
        encoding = Encoding::Utf32LE;
        mark = 4;
    } else if (data.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4))) {
        encoding = Encoding::Utf32BE;
        mark = 4;
    } else if (data.startsWith("\xEF\xBB\xBF")) {
        encoding = Encoding::Utf8;
        mark = 3;
    } else if (data.startsWith("\xFF\xFE")) {
        encoding = Encoding::Utf16LE;
        mark = 2;
    } else if (data.startsWith("\xFE\xFF")) {
        encoding = Encoding::Utf16BE;
        mark = 2;
    } else if (bool little = false; looksLikeUtf16(data, &little)) {
        encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
    } else if (isValidUtf8(data)) {
        encoding = Encoding::Utf8;
    } else {
        encoding = Encoding::Windows1252;
    }
    // The mark length is non-zero only when a byte-order mark was found.
    if (markLength)
        *markLength = mark;
    return encoding;
}

namespace {

QString decodeAs(PlainTextCodec::Encoding encoding, QByteArrayView data)
{
    using E = PlainTextCodec::Encoding;
    switch (encoding) {
    case E::Utf8: return decodeWith(QStringConverter::Utf8, data);
    case E::Utf16LE: return decodeWith(QStringConverter::Utf16LE, data);
    case E::Utf16BE: return decodeWith(QStringConverter::Utf16BE, data);
    case E::Utf32LE: return decodeWith(QStringConverter::Utf32LE, data);
    case E::Utf32BE: return decodeWith(QStringConverter::Utf32BE, data);
    // Windows-1252 is the one encoding decoded through CodePageDecoder rather than Qt.
    case E::Windows1252: return CodePageDecoder::decode(data.toByteArray(), CodePageDecoder::Windows1252);
    }
    return {};
}

} // namespace

QString PlainTextCodec::decode(const QByteArray &data, Encoding *detected)
{
    qsizetype mark = 0;
    const Encoding encoding = detectEncoding(data, &mark);
    if (detected)
        *detected = encoding;
    // The mark is skipped so that it does not appear as U+FEFF in the text.
    return decodeAs(encoding, QByteArrayView(data).sliced(mark));
}

QString PlainTextCodec::decodeHead(const QByteArray &data, qsizetype maxBytes)
{
    qsizetype mark = 0;
    const Encoding encoding = detectEncoding(data, &mark);
    // Whole characters only, so that the head is the beginning of the text: a
    // multiple of 4 bytes keeps UTF-16 and UTF-32 units whole, then a cut UTF-8
    // sequence or surrogate pair is left out.
    const QByteArrayView text = QByteArrayView(data).sliced(mark);
    // The limit is rounded down to a multiple of 4: 4097 bytes gives 4096, and 3 gives 0.
    qsizetype length = std::min(text.size(), maxBytes / 4 * 4);
    // When the whole text fits, nothing is trimmed.
    if (length < text.size()) {
        if (encoding == Encoding::Utf8 && length > 0) {
            // The last lead byte before the cut: when the sequence it starts runs
            // past the cut, the head ends before it. Continuation bytes after a
            // complete sequence are a character of their own and stay.
            qsizetype lead = length - 1;
            // The walk back passes at most three continuation bytes. With "ab" followed by E2 82
            // AC and a cut at 4, it reaches the lead at 2; 2 + 3 > 4, so the head is "ab".
            while (lead > 0 && length - lead < 4 && (uchar(text[lead]) & 0xC0) == 0x80)
                --lead;
            const uchar byte = uchar(text[lead]);
            const qsizetype sequence = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (lead + sequence > length)
                length = lead;
        } else if (encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE) {
            const qsizetype last = length - 2;
            const char16_t unit = encoding == Encoding::Utf16LE ? char16_t(uchar(text[last]) | uchar(text[last + 1]) << 8)
                                                                : char16_t(uchar(text[last]) << 8 | uchar(text[last + 1]));
            // A trailing high surrogate has lost its partner at the cut and is dropped; UTF-32
            // needs no trimming.
            if (length >= 2 && QChar::isHighSurrogate(unit))
                length -= 2;
        }
    }
    return decodeAs(encoding, text.first(length));
}

QByteArray PlainTextCodec::encodeUtf8(const QString &text) { return text.toUtf8(); }

// Each encoding gets its usual charset name.
QString PlainTextCodec::encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8: return QStringLiteral("UTF-8");
    case Encoding::Utf16LE: return QStringLiteral("UTF-16LE");
    case Encoding::Utf16BE: return QStringLiteral("UTF-16BE");
    case Encoding::Utf32LE: return QStringLiteral("UTF-32LE");
    case Encoding::Utf32BE: return QStringLiteral("UTF-32BE");
    case Encoding::Windows1252: return QStringLiteral("windows-1252");
    }
    return {};
}

} // namespace orvane::platform
