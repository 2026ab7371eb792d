#pragma once
// Plain text in and out. Reading detects a byte-order mark (UTF-8, UTF-16 and
// UTF-32 in either byte order), then takes text whose odd or even bytes are mostly
// zero as UTF-16 without a mark, valid UTF-8 as UTF-8, and anything else as
// Windows-1252. Writing gives UTF-8 without a mark.
#include <QByteArray>
#include <QString>

namespace orvane::platform {

class PlainTextCodec {
public:
    enum class Encoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Windows1252 };

    /// The text of `data`; `detected` receives the encoding used. The mark is not part of the text.
    static QString decode(const QByteArray &data, Encoding *detected = nullptr);
    /// The encoding decode() takes for `data`; `markLength` receives the length
    /// of its byte-order mark (0 without one).
    static Encoding detectEncoding(const QByteArray &data, qsizetype *markLength = nullptr);
    /// The beginning of the text of `data`, at most `maxBytes` bytes of it after
    /// the mark, decoded in the encoding of the whole and cut between characters
    /// (for recognising a format).
    static QString decodeHead(const QByteArray &data, qsizetype maxBytes);
    /// UTF-8 without a byte-order mark.
    static QByteArray encodeUtf8(const QString &text);
    /// True when `data` are well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
    static bool isValidUtf8(const QByteArray &data);
    /// "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE", "windows-1252".
    static QString encodingName(Encoding encoding);
};

} // namespace orvane::platform
