/*
 * Turns bytes in a Windows code page into UTF-16. Double-byte pages and UTF-8 go through an ICU
 * converter opened on each call. Single-byte pages go through a 256-entry table that ICU fills
 * once per page and that is cached for the rest of the process. A page that cannot be opened falls
 * back to the 1252 table. Before decode, callers can check a page with isSupported, split
 * double-byte text with isLeadByte, and map RTF \fcharset values with codePageForCharset.
 */
#include "CodePageDecoder.h"

#include <unicode/ucnv.h>

#include <QHash>
#include <QMutex>
#include <array>
#include <memory>

namespace orvane::platform {

namespace {

// ICU names to try for a Windows code page number.
QList<QByteArray> converterNames(int codePage)
{
    // A few pages have their own ICU names; candidates are tried in list order.
    switch (codePage) {
    case 10000: return {"macintosh"};
    case 932: return {"windows-31j", "cp932"};
    case 936: return {"windows-936", "gbk"};
    case 949: return {"windows-949"};
    case 950: return {"windows-950"};
    case 1361: return {"johab", "ibm-1361"};
    case 20127: return {"US-ASCII"};
    case 28591: return {"ISO-8859-1"};
    case 65001: return {"UTF-8"};
    default: break;
    }
    // Any other page tries the three usual ICU spellings; 1251, for example, gives "windows-1251",
    // "cp1251" and "ibm-1251".
    const QByteArray n = QByteArray::number(codePage);
    return {"windows-" + n, "cp" + n, "ibm-" + n};
}

struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(int codePage)
{
    // The first name ICU opens without error wins; the result is null when none opens.
    for (const QByteArray &name : converterNames(codePage)) {
        UErrorCode status = U_ZERO_ERROR;
        Converter c(ucnv_open(name.constData(), &status));
        if (U_SUCCESS(status) && c)
            return c;
    }
    return nullptr;
}

QString decodeWithIcu(UConverter *converter, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    // Every byte yields at most one UTF-16 unit pair for the pages used here.
    QString out(bytes.size() * 2 + 2, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    // The same converter decodes all 256 bytes while a table is built, so its state is reset first
    // and nothing carries over between calls.
    ucnv_reset(converter);
    const int32_t n = ucnv_toUChars(converter, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                                    bytes.constData(), int32_t(bytes.size()), &status);
    // Any ICU error, an output buffer that is too small included, yields one U+FFFD per input byte
    // rather than a partial result.
    if (U_FAILURE(status))
        return QString(bytes.size(), QChar::ReplacementCharacter);
    out.truncate(n);
    return out;
}

using Table = std::array<char16_t, 256>;

// One table per single-byte page, built on first use; the map is guarded so
// readers on several threads may share it.
const Table *singleByteTable(int codePage)
{
    static QMutex mutex;
    static QHash<int, std::shared_ptr<Table>> tables;
    QMutexLocker lock(&mutex);
    // Pages already asked about are answered from the map, including those that got no table.
    if (auto it = tables.constFind(codePage); it != tables.constEnd())
        return it->get();
    std::shared_ptr<Table> table;
    // Only pages whose characters are all one byte get a table; unknown pages and multi-byte pages
    // are stored as null.
    if (Converter c = openConverter(codePage); c && ucnv_getMaxCharSize(c.get()) == 1) {
        table = std::make_shared<Table>();
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            // Each byte is decoded on its own; a result that is not exactly one UTF-16 unit
            // becomes U+FFFD.
            const QString s = decodeWithIcu(c.get(), QByteArray(&byte, 1));
            (*table)[size_t(b)] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
        }
    }
    tables.insert(codePage, table);
    // The map never drops an entry, so the returned pointer stays valid for the life of the
    // process.
    return table.get();
}

} // namespace

bool CodePageDecoder::isDoubleByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

bool CodePageDecoder::isLeadByte(int codePage, uint8_t byte)
{
    // For 932, lead bytes lie in two ranges; the other double-byte pages use one range, and
    // single-byte pages have none.
    if (codePage == 932)
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    if (isDoubleByte(codePage))
        return byte >= 0x81 && byte <= 0xFE;
    return false;
}

bool CodePageDecoder::isSupported(int codePage)
{
    // 1252 is answered without opening ICU.
    if (codePage == Windows1252)
        return true;
    if (isDoubleByte(codePage) || codePage == 65001)
        return openConverter(codePage) != nullptr;
    // A page counts as supported when it has a table, so a multi-byte page outside the double-byte
    // list is not supported.
    return singleByteTable(codePage) != nullptr;
}

QString CodePageDecoder::decode(const QByteArray &bytes, int codePage)
{
    if (bytes.isEmpty())
        return {};
    if (isDoubleByte(codePage) || codePage == 65001) {
        if (Converter c = openConverter(codePage))
            return decodeWithIcu(c.get(), bytes);
        // When the converter cannot be opened, the bytes are read as 1252.
        codePage = Windows1252;
    }
    const Table *table = singleByteTable(codePage);
    if (!table)
        table = singleByteTable(Windows1252);
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    // Each byte maps to one character; if even the 1252 table is missing, the byte value is used
    // as the code unit.
    for (char b : bytes)
        *d++ = QChar(table ? (*table)[uint8_t(b)] : char16_t(uint8_t(b)));
    return out;
}

// Listed \fcharset values map to code pages; every other value gives 0, meaning the document's own
// page.
int CodePageDecoder::codePageForCharset(int charset)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

} // namespace orvane::platform
