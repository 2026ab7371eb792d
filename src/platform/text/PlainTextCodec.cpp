#include "PlainTextCodec.h"

#include "CodePageDecoder.h"

#include <QStringDecoder>

namespace orvane::platform {

namespace {

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView data)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(data);
}

// UTF-16 without a mark: in ASCII-heavy text one byte of each pair is zero.
bool looksLikeUtf16(const QByteArray &data, bool *littleEndian)
{
    if (data.size() < 4 || data.size() % 2 != 0)
        return false;
    qsizetype evenZeros = 0, oddZeros = 0;
    const qsizetype pairs = data.size() / 2;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        evenZeros += data[i] == 0;
        oddZeros += data[i + 1] == 0;
    }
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
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
        else return false;
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString PlainTextCodec::decode(const QByteArray &data, Encoding *detected)
{
    Encoding encoding;
    QString text;
    if (data.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4))) {
        encoding = Encoding::Utf32LE;
        text = decodeWith(QStringConverter::Utf32LE, QByteArrayView(data).sliced(4));
    } else if (data.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4))) {
        encoding = Encoding::Utf32BE;
        text = decodeWith(QStringConverter::Utf32BE, QByteArrayView(data).sliced(4));
    } else if (data.startsWith("\xEF\xBB\xBF")) {
        encoding = Encoding::Utf8;
        text = decodeWith(QStringConverter::Utf8, QByteArrayView(data).sliced(3));
    } else if (data.startsWith("\xFF\xFE")) {
        encoding = Encoding::Utf16LE;
        text = decodeWith(QStringConverter::Utf16LE, QByteArrayView(data).sliced(2));
    } else if (data.startsWith("\xFE\xFF")) {
        encoding = Encoding::Utf16BE;
        text = decodeWith(QStringConverter::Utf16BE, QByteArrayView(data).sliced(2));
    } else if (bool little = false; looksLikeUtf16(data, &little)) {
        encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
        text = decodeWith(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, data);
    } else if (isValidUtf8(data)) {
        encoding = Encoding::Utf8;
        text = QString::fromUtf8(data);
    } else {
        encoding = Encoding::Windows1252;
        text = CodePageDecoder::decode(data, CodePageDecoder::Windows1252);
    }
    if (detected)
        *detected = encoding;
    return text;
}

QByteArray PlainTextCodec::encodeUtf8(const QString &text) { return text.toUtf8(); }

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
