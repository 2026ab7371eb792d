/*
 * Tests decoding of plain-text bytes with encoding detection, and the reader that picks RTF, HTML
 * or plain text from a file's decoded start. Detection works from byte-order marks, from zero
 * bytes in unmarked UTF-16, and from strict UTF-8 checks that fall back to Windows-1252. Further
 * tests check that format detection works through every Unicode encoding, with or without a mark.
 * They also check that decodeHead, cut at any byte count, gives a prefix of the full decoding.
 */
#include "platform/text/AttributedStringReader.h"
#include "platform/text/PlainTextCodec.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

using namespace orvane::platform;

TEST(PlainTextCodec, Detection)
{
    using E = PlainTextCodec::Encoding;
    const QString sample = QStringLiteral("Grüße 😀");
    // Builds UTF-16 by hand, one code unit at a time, low byte first when little is true. The
    // emoji becomes its two surrogate units because QString already stores it that way.
    auto utf16 = [&](bool little) {
        QByteArray out;
        for (QChar c : sample) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            out += little ? QByteArray{&lo, 1} + QByteArray{&hi, 1} : QByteArray{&hi, 1} + QByteArray{&lo, 1};
        }
        return out;
    };
    auto utf32 = [&](bool little) {
        QByteArray out;
        // toUcs4 merges surrogate pairs, so each char32_t is a whole code point. It is written as
        // four bytes, most significant first, unless reversed.
        for (char32_t c : sample.toUcs4()) {
            char b[4] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
            if (little)
                std::reverse(b, b + 4);
            out += QByteArray(b, 4);
        }
        return out;
    };
    const struct {
        const char *name;
        QByteArray data;
        QString text;
        // Each case gives the raw bytes, the text expected from them and the encoding decode must
        // report. In the unmarked UTF-16 cases, the side of each letter on which the zero bytes
        // fall decides the byte order. Any input that breaks UTF-8's rules falls back to
        // Windows-1252 as a whole, so its expected text is one character per byte. Empty input
        // reports UTF-8 and gives a null QString.
        E encoding;
    } cases[] = {
        {"UTF-8 without mark", sample.toUtf8(), sample, E::Utf8},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + sample.toUtf8(), sample, E::Utf8},
        {"UTF-16LE with mark", "\xFF\xFE" + utf16(true), sample, E::Utf16LE},
        {"UTF-16BE with mark", "\xFE\xFF" + utf16(false), sample, E::Utf16BE},
        {"UTF-32LE with mark", QByteArray("\xFF\xFE\x00\x00", 4) + utf32(true), sample, E::Utf32LE},
        {"UTF-32BE with mark", QByteArray("\x00\x00\xFE\xFF", 4) + utf32(false), sample, E::Utf32BE},
        {"UTF-16LE without mark", QByteArray("p\0l\0a\0i\0n\0", 10), QStringLiteral("plain"), E::Utf16LE},
        {"UTF-16BE without mark", QByteArray("\0p\0l\0a\0i\0n", 10), QStringLiteral("plain"), E::Utf16BE},
        {"Windows-1252", "caf\xe9 \x80 \x93quoted\x94", QStringLiteral("café € “quoted”"), E::Windows1252},
        {"overlong UTF-8 is not UTF-8", "\xC0\xAF", QStringLiteral("À¯"), E::Windows1252},
        {"encoded surrogate is not UTF-8", "\xED\xA0\x80", QStringLiteral("í\u00A0€"), E::Windows1252},
        {"truncated UTF-8 is not UTF-8", "ab\xE2\x82", QStringLiteral("abâ‚"), E::Windows1252},
        {"empty", QByteArray(), QString(), E::Utf8},
    };
    for (const auto &c : cases) {
        // Reset for each case, so a value from the previous case cannot carry over.
        E detected = E::Utf8;
        const QString text = PlainTextCodec::decode(c.data, &detected);
        EXPECT_EQ(detected, c.encoding) << c.name;
        EXPECT_EQ(text, c.text) << c.name << ": " << text.toStdString();
    }
    // Encoding writes no byte-order mark: the result equals Qt's own UTF-8 bytes.
    EXPECT_EQ(PlainTextCodec::encodeUtf8(sample), sample.toUtf8());
}

TEST(AttributedStringReader, DetectsAndReads)
{
    using F = AttributedStringReader::Format;
    // White space before the RTF header is allowed. A doctype, an XML declaration or a comment
    // before the html tag counts as HTML, in either letter case. Markers that are not at the
    // start, as in the last case, leave the input plain text.
    EXPECT_EQ(AttributedStringReader::detectFormat("  {\\rtf1 x}"), F::Rtf);
    EXPECT_EQ(AttributedStringReader::detectFormat("<!DOCTYPE html><p>x"), F::Html);
    EXPECT_EQ(AttributedStringReader::detectFormat("<?xml version=\"1.0\"?>\n<html>"), F::Html);
    EXPECT_EQ(AttributedStringReader::detectFormat("<!-- c --><HTML>"), F::Html);
    EXPECT_EQ(AttributedStringReader::detectFormat("a < b and {\\rtf"), F::PlainText);

    TextDocumentAttributes document;
    // Automatic detection finds no markup, so the text comes back with the reader's default
    // attributes. The document attributes record the plain-text type and the detected encoding
    // name.
    const auto plain = AttributedStringReader::read("caf\xc3\xa9\n", F::Automatic, &document);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->string(), QStringLiteral("café\n"));
    EXPECT_EQ(plain->attributesAt(0), AttributedStringReader::defaultAttributes());
    EXPECT_EQ(document.documentType, TextDocumentType::PlainText);
    EXPECT_EQ(document.characterEncoding, QStringLiteral("UTF-8"));

    const auto rtf = AttributedStringReader::read("{\\rtf1 {\\b x}}", F::Automatic, &document);
    ASSERT_TRUE(rtf);
    EXPECT_EQ(rtf->string(), QStringLiteral("x"));
    EXPECT_EQ(document.documentType, TextDocumentType::RTF);

    Error error;
    // Forcing Rtf on text without an RTF header fails and fills the error; it does not fall back
    // to plain text.
    EXPECT_FALSE(AttributedStringReader::read("not rtf", F::Rtf, nullptr, &error));
    EXPECT_FALSE(error.isNull());
    // A file that cannot be opened fails the same way as bad content.
    EXPECT_FALSE(AttributedStringReader::readFile(QStringLiteral("/nonexistent/file.txt"), F::Automatic, nullptr, &error));
}

// A format is recognised whatever encoding the file was saved in: an HTML page
// saved as UTF-16 once opened as plain text, showing its markup.
TEST(AttributedStringReader, DetectsTheFormatThroughEveryEncoding)
{
    using F = AttributedStringReader::Format;
    using C = QStringConverter;
    // WriteBom makes the encoder put the chosen encoding's byte-order mark first; Default writes
    // none.
    const auto encode = [](const QString &text, C::Encoding encoding, bool mark) {
        QStringEncoder encoder(encoding, mark ? C::Flag::WriteBom : C::Flag::Default);
        return QByteArray(encoder.encode(text));
    };
    const struct { const char *name; C::Encoding encoding; bool mark; } encodings[] = {
        {"UTF-8", C::Utf8, false},      {"UTF-8 with mark", C::Utf8, true},
        {"UTF-16LE with mark", C::Utf16LE, true}, {"UTF-16BE with mark", C::Utf16BE, true},
        {"UTF-16LE without mark", C::Utf16LE, false}, {"UTF-16BE without mark", C::Utf16BE, false},
        {"UTF-32LE with mark", C::Utf32LE, true}, {"UTF-32BE with mark", C::Utf32BE, true},
    };
    const struct { const char *name; QString source; F format; QString text; bool wideOnly = false; } documents[] = {
        {"html", QStringLiteral("\n <!DOCTYPE html><html><body><p>Grüße <b>\u2603</b> \U0001F600</p></body></html>"),
         F::Html, QStringLiteral("Grüße \u2603 \U0001F600")},
        {"html without a doctype", QStringLiteral("<html><p>Grüße &amp; more</p></html>"), F::Html,
         QStringLiteral("Grüße & more")},
        {"rtf", QStringLiteral("{\\rtf1\\ansi Gr\\'fc\\'dfe {\\b \\u9731?} \\u-10179?\\u-8704?}"), F::Rtf,
         QStringLiteral("Grüße \u2603 \U0001F600")},
        // Eight-bit RTF bytes are in the document's code page; in UTF-16 or UTF-32
        // a character is the character it encodes.
        {"rtf with characters outside ASCII", QStringLiteral("{\\rtf1\\ansi Grüße {\\b \u2603} \U0001F600}"),
         F::Rtf, QStringLiteral("Grüße \u2603 \U0001F600"), true},
        {"plain text with markup inside", QStringLiteral("Write <html> to start a page. Grüße"), F::PlainText,
         QStringLiteral("Write <html> to start a page. Grüße")},
    };
    for (const auto &document : documents) {
        for (const auto &encoding : encodings) {
            // For wideOnly documents both UTF-8 rows are skipped, with the mark and without it.
            if (document.wideOnly && encoding.encoding == C::Utf8)
                continue;
            SCOPED_TRACE(std::string(document.name) + " in " + encoding.name);
            const QByteArray data = encode(document.source, encoding.encoding, encoding.mark);
            EXPECT_EQ(AttributedStringReader::detectFormat(data), document.format);
            const auto read = AttributedStringReader::read(data);
            ASSERT_TRUE(read);
            // Trimmed, so white space that the markup leaves at either end is not counted; only
            // the visible text is compared.
            EXPECT_EQ(read->string().trimmed(), document.text);
        }
    }
}

// The head read for recognising a format is the beginning of the whole text
// wherever the cut falls: inside a sequence, or just after a complete one that
// stray continuation bytes follow.
TEST(PlainTextCodec, HeadIsTheBeginningOfTheText)
{
    // Three inputs: valid UTF-8 with a mark, marked UTF-8 that mixes in malformed bytes, and
    // UTF-16LE with a mark.
    const QByteArray inputs[] = {
        "\xEF\xBB\xBF" + QStringLiteral("Grüße 😀 € x").toUtf8(),
        QByteArray("\xEF\xBB\xBF" "abcd\xF0\x9F\x98\x80\x87\x0BS \xE2\x82\xAC\x80\x80z\xC3(\xE0\x80\x80q"),
        QByteArray("\xFF\xFE", 2) + QByteArray("a\0=\xD8\0\xDE" "b\0", 8),
    };
    for (const QByteArray &input : inputs) {
        const QString text = PlainTextCodec::decode(input);
        // Cuts run from zero bytes up to four past the end, so a cut beyond the input is also
        // checked.
        for (qsizetype maxBytes = 0; maxBytes <= input.size() + 4; ++maxBytes) {
            const QString head = PlainTextCodec::decodeHead(input, maxBytes);
            // startsWith rather than equality: a head may stop before a character split by the
            // cut, but it must never add or change one.
            EXPECT_TRUE(text.startsWith(head)) << input.toHex().toStdString() << " cut at " << maxBytes;
        }
    }
}
