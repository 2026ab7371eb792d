#pragma once
// Bytes in a Windows code page (as RTF's \ansicpg, \cpg and \fcharset name them)
// turned into UTF-16. Single-byte pages go through a table built once per page;
// double-byte pages (932, 936, 949, 950, 1361) through ICU. Unknown pages read as 1252.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace orvane::platform {

class CodePageDecoder {
public:
    static constexpr int Windows1252 = 1252;

    /// `bytes` decoded from `codePage`; bytes the page does not map become U+FFFD.
    static QString decode(const QByteArray &bytes, int codePage);
    /// True when ICU knows the page (1252 is always known).
    static bool isSupported(int codePage);
    /// Pages whose characters take one or two bytes.
    static bool isDoubleByte(int codePage);
    /// True when `byte` starts a two-byte character in `codePage`.
    static bool isLeadByte(int codePage, uint8_t byte);
    /// The code page of an RTF \fcharset value; 0 for the document's own (ANSI, default).
    static int codePageForCharset(int charset);
};

} // namespace orvane::platform
