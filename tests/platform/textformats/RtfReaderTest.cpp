/*
 * Tests the RTF reader on a word-processor sample file and on a hand-written document with an
 * expanded colour table, view settings and tab stops. A table of small documents checks the plain
 * text they must give. Further tests cover character and paragraph formats, the document
 * background, picture attachments, refused input and a loop of random input. Most checks read one
 * character's attributes through the helpers fontAt, styleAt and colorAt, so a failure points to
 * the position whose run is wrong. RTF lengths are in twips, twentieths of a point, which is why
 * expected values are written as n / 20.0.
 */
#include "platform/foundation/TextAttachment.h"
#include "platform/foundation/TextList.h"
#include "platform/text/RtfReader.h"
#include "platform/text/TextFormatError.h"
#include "FormatTestHelpers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QUrl>

using namespace orvane::platform;

namespace {

using orvane::test::colorAt;
using orvane::test::fontAt;
using orvane::test::styleAt;

// A failed read puts the reader's message in the test output. An empty AttributedString then comes
// back, so callers' string checks fail instead of touching an empty optional.
AttributedString readRtf(const QByteArray &rtf, TextDocumentAttributes *document = nullptr)
{
    Error error;
    auto text = RtfReader::read(rtf, document, &error);
    EXPECT_TRUE(text.has_value()) << error.toString().toStdString();
    return text.value_or(AttributedString());
}

} // namespace

TEST(RtfReader, LibreOfficeDocument)
{
    const QByteArray data = orvane::test::readFile(orvane::test::dataPath(QStringLiteral("formats/sample.rtf")));
    // An empty buffer means the sample file could not be read; stopping here keeps later failures
    // from hiding that.
    ASSERT_FALSE(data.isEmpty());
    TextDocumentAttributes document;
    const AttributedString text = readRtf(data, &document);
    const QString s = text.string();
    EXPECT_TRUE(s.startsWith(QStringLiteral("Bold title\n"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("café, naïve, Grüße, Ελληνικά, 日本語. Emoji: 😀 done."))) << s.toStdString();
    // The list marker and the tab after it are part of the text; the list itself is checked
    // through the paragraph style below.
    EXPECT_TRUE(s.contains(QStringLiteral("•\tFirst item\n"))) << s.toStdString();

    EXPECT_TRUE(fontAt(text, 0).isBold());
    EXPECT_EQ(styleAt(text, 0).alignment, TextAlignment::Center);
    const qsizetype italic = s.indexOf(QStringLiteral("italic"));
    EXPECT_TRUE(fontAt(text, italic).isItalic());
    EXPECT_FALSE(fontAt(text, italic).isBold());
    const qsizetype boldItalic = s.indexOf(QStringLiteral("bold italic"));
    EXPECT_TRUE(fontAt(text, boldItalic).isItalic() && fontAt(text, boldItalic).isBold());
    // Italic text takes the family and size from the font selected at that point: DejaVu Serif at
    // 12 points.
    EXPECT_EQ(fontAt(text, italic).family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(fontAt(text, italic).pointSize(), 12.0);
    // Underline and strikethrough are both read as integer styles, and single strikethrough uses
    // the same constant as single underline.
    EXPECT_EQ(text.attributeAt(AttributeName::Underline, uint64_t(s.indexOf(QStringLiteral("underlined")))).toInt(),
              UnderlineStyleSingle);
    EXPECT_EQ(text.attributeAt(AttributeName::Strikethrough, uint64_t(s.indexOf(QStringLiteral("struck")))).toInt(),
              UnderlineStyleSingle);
    EXPECT_EQ(colorAt(text, AttributeName::ForegroundColor, s.indexOf(QStringLiteral("Red text"))), Color::rgb(1, 0, 0));
    EXPECT_EQ(colorAt(text, AttributeName::BackgroundColor, s.indexOf(QStringLiteral("yellow"))), Color::rgb(1, 1, 0));
    // Text with no colour word gets no foreground attribute at all, not a default black.
    EXPECT_FALSE(colorAt(text, AttributeName::ForegroundColor, italic));

    const ParagraphStyle item = styleAt(text, s.indexOf(QStringLiteral("First item")));
    ASSERT_EQ(item.textLists.size(), 1u);
    EXPECT_EQ(item.textLists[0]->markerFormat(), QStringLiteral("{disc}"));
    // 709 twips of indent is 35.45 points.
    EXPECT_EQ(item.headIndent, 709 / 20.0);
    // Pointers are compared, not marker strings: each paragraph of one list must refer to the same
    // TextList object.
    EXPECT_EQ(styleAt(text, s.indexOf(QStringLiteral("Second item"))).textLists[0], item.textLists[0])
        << "the items of one list share one list object";
    EXPECT_TRUE(styleAt(text, s.indexOf(QStringLiteral("Non-ASCII"))).textLists.empty());
    // With \slmult1, a line spacing of 276 twips counts as a multiple of 240, single spacing,
    // giving 1.15.
    EXPECT_EQ(styleAt(text, italic).lineHeightMultiple, 276 / 240.0);
    EXPECT_EQ(styleAt(text, italic).paragraphSpacing, 7.0);

    ASSERT_TRUE(document.paperSize.has_value());
    // 11906 by 16838 twips is the A4 sheet, about 595.3 by 841.9 points.
    EXPECT_EQ(*document.paperSize, QSizeF(11906 / 20.0, 16838 / 20.0));
    EXPECT_EQ(document.documentType, TextDocumentType::RTF);
}

TEST(RtfReader, CocoaStyleDocument)
{
    // Header and table groups give no text. The only characters are "Café " before the
    // backslash-newline and "world" after it.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\n"
                           "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;"
                           "\\f1\\fswiss\\fcharset0 Helvetica-BoldOblique;}\n"
                           "{\\colortbl;\\red255\\green255\\blue255;\\red128\\green128\\blue128;}\n"
                           "{\\*\\expandedcolortbl;;\\csgray\\c50000;}\n"
                           "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n"
                           "\\pard\\tx566\\tqc\\tx1133\\pardirnatural\\partightenfactor0\n\n"
                           "\\f0\\fs24 \\cf2 Caf\\'e9 \\\n"
                           "\\f1\\fs36 world}";
    TextDocumentAttributes document;
    const AttributedString text = readRtf(rtf, &document);
    EXPECT_EQ(text.string(), QStringLiteral("Café \nworld"));
    // The plain table entry is 128/255, which is not 0.5. An exact half, from \c50000 in the gray
    // space, shows that the expanded table replaced it.
    EXPECT_EQ(colorAt(text, AttributeName::ForegroundColor, 0), Color::white(0.5))
        << "the expanded table keeps the gray space";
    // Index 6 is the "w" after "Café \n". Font f1's bold-oblique face name must give family
    // Helvetica with bold and italic, and \fs36 half-points give 18.
    const FontDescriptor world = fontAt(text, 6);
    EXPECT_EQ(world.family(), QStringLiteral("Helvetica"));
    EXPECT_TRUE(world.isBold() && world.isItalic());
    EXPECT_EQ(world.pointSize(), 18.0);
    // \tx566 has no alignment word before it, so it is a left stop; \tqc applies to the next stop,
    // 1133.
    const std::vector<TextTab> tabs = styleAt(text, 0).tabStops;
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0], (TextTab{TextAlignment::Left, 566 / 20.0}));
    EXPECT_EQ(tabs[1], (TextTab{TextAlignment::Center, 1133 / 20.0}));
    // \vieww11520 by \viewh8400 twips is 576 by 420 points, and \margl1440 is 72.
    EXPECT_EQ(document.viewSize, QSizeF(576, 420));
    EXPECT_EQ(document.margins->left(), 72.0);
}

// Small documents and the plain text they must give.
TEST(RtfReader, TextDecoding)
{
    const struct {
        const char *name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"nominal: paragraphs, line and tab", "{\\rtf1 a\\par b\\line c\\tab d}", QStringLiteral("a\nb\u2028c\td")},
        {"nominal: backslash-newline is a paragraph", "{\\rtf1 a\\\nb}", QStringLiteral("a\nb")},
        {"nominal: escaped braces and backslash", "{\\rtf1 \\{x\\}\\\\}", QStringLiteral("{x}\\")},
        {"nominal: code page 1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", QStringLiteral("При")},
        {"nominal: font charset wins over the document's page",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Greek;}}\\f1 \\'e1\\f0 \\'e1}", QStringLiteral("αá")},
        {"nominal: Shift-JIS with a raw trail byte",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'93\\'fa\\'83A}", QStringLiteral("日ア")},
        {"nominal: \\u with one fallback", "{\\rtf1 caf\\u233\\'e9!}", QStringLiteral("café!")},
        {"nominal: \\uc2 skips two fallbacks", "{\\rtf1\\uc2 \\u26085 ab c}", QStringLiteral("日 c")},
        {"nominal: \\uc0 skips none", "{\\rtf1\\uc0\\u233 x}", QStringLiteral("éx")},
        {"nominal: a fallback escape counts as one character", "{\\rtf1\\uc1\\u8364\\'80x}", QStringLiteral("€x")},
        {"nominal: surrogate pair as two negative \\u", "{\\rtf1 \\u-10179?\\u-8704?!}", QStringLiteral("😀!")},
        {"nominal: \\uc is scoped to its group", "{\\rtf1{\\uc2 \\u233 xy}\\u233 xy}", QStringLiteral("éé") + QStringLiteral("y")},
        {"nominal: \\upr takes the Unicode part", "{\\rtf1{\\upr{ansi}{\\*\\ud{\\u233 e}}}}", QStringLiteral("é")},
        {"nominal: ignorable destinations are skipped", "{\\rtf1 a{\\*\\unknown b{c}}d}", QStringLiteral("ad")},
        {"nominal: a formatting word marked ignorable opens a skipped group", "{\\rtf1 a{\\*\\b x}b}", QStringLiteral("ab")},
        {"nominal: known non-text destinations are skipped",
         "{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\pict\\pngblip 89504e47}{\\header h}x}", QStringLiteral("x")},
        {"nominal: unknown control words are ignored", "{\\rtf1\\foo12\\bar a\\baz-3 b}", QStringLiteral("ab")},
        {"nominal: hidden text is left out", "{\\rtf1 a{\\v hidden}b\\v c\\v0 d}", QStringLiteral("abd")},
        {"nominal: special characters", "{\\rtf1\\emdash\\endash\\~\\lquote\\rquote\\bullet}",
         QStringLiteral("\u2014\u2013\u00A0\u2018\u2019\u2022")},
        {"nominal: table cells and rows", "{\\rtf1\\trowd a\\cell b\\cell\\row c}", QStringLiteral("a\tb\t\nc")},
        {"nominal: a page break ends a paragraph only once", "{\\rtf1 a\\par\\page b\\page c}", QStringLiteral("a\nb\nc")},
        {"nominal: binary data are skipped", "{\\rtf1 a{\\*\\blob\\bin3 {}\\}b}", QStringLiteral("ab")},
        {"nominal: text after the document is ignored", "{\\rtf1 a}b{c}", QStringLiteral("a")},
        {"robustness: missing closing braces", "{\\rtf1 a{\\b b", QStringLiteral("ab")},
        {"robustness: stray attachment characters are dropped", "{\\rtf1 a\\u-4\\'3fb}", QStringLiteral("ab")},
        {"robustness: a lone surrogate becomes U+FFFD", "{\\rtf1 a\\u-10179?b}", QStringLiteral("a\uFFFDb")},
        {"robustness: huge numbers are clamped", "{\\rtf1\\fs99999999999999999 a\\u99999999999?b}",
         QStringLiteral("a") + QChar(char16_t(2000000000 & 0xFFFF)) + QStringLiteral("b")},
        {"robustness: leading white space and mark", "\xEF\xBB\xBF \n{\\rtf1 a}", QStringLiteral("a")},
    };
    for (const auto &c : cases) {
        // readRtf also fails the test if a case is refused, so every case must be accepted,
        // malformed ones included.
        const AttributedString text = readRtf(c.rtf);
        EXPECT_EQ(text.string(), c.text) << c.name << ": " << text.string().toStdString();
    }
}

TEST(RtfReader, CharacterAndParagraphFormats)
{
    const QByteArray rtf =
        "{\\rtf1{\\fonttbl{\\f0 Times;}{\\f1 Courier;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\pard\\qj\\li720\\fi-360\\ri200\\sb120\\sa240\\sl-300\\slmult0\\rtlpar "
        "{\\b\\i\\ul\\strike\\cf1\\highlight2 A}{\\uldb\\striked1\\super B}{\\f1\\fs20\\dn4 C}\\par "
        "\\qr\\sl360\\slmult1 {\\plain D}\\par\\pard E"
        "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a\"}}{\\fldrslt{\\ul F}}}G}";
    const AttributedString text = readRtf(rtf);
    ASSERT_EQ(text.string(), QStringLiteral("ABC\nD\nEFG"));
    const FontDescriptor a = fontAt(text, 0);
    EXPECT_TRUE(a.isBold() && a.isItalic());
    EXPECT_EQ(a.family(), QStringLiteral("Times"));
    EXPECT_EQ(text.attributeAt(AttributeName::Underline, 0).toInt(), UnderlineStyleSingle);
    EXPECT_EQ(text.attributeAt(AttributeName::Strikethrough, 0).toInt(), UnderlineStyleSingle);
    EXPECT_EQ(colorAt(text, AttributeName::ForegroundColor, 0), Color::rgb(1, 0, 0));
    EXPECT_EQ(colorAt(text, AttributeName::BackgroundColor, 0), Color::rgb(0, 0, 1));
    EXPECT_EQ(text.attributeAt(AttributeName::Underline, 1).toInt(), UnderlineStyleDouble);
    EXPECT_EQ(text.attributeAt(AttributeName::Strikethrough, 1).toInt(), UnderlineStyleDouble);
    EXPECT_EQ(text.attributeAt(AttributeName::Superscript, 1).toInt(), 1);
    EXPECT_EQ(fontAt(text, 2).family(), QStringLiteral("Courier"));
    // \fs20 is 20 half-points, that is 10 points. \dn4 lowers the text by four half-points, a
    // baseline offset of -2.
    EXPECT_EQ(fontAt(text, 2).pointSize(), 10.0);
    EXPECT_EQ(text.attributeAt(AttributeName::BaselineOffset, 2).toDouble(), -2.0);

    const ParagraphStyle first = styleAt(text, 0);
    EXPECT_EQ(first.alignment, TextAlignment::Justified);
    EXPECT_EQ(first.headIndent, 36.0);
    EXPECT_EQ(first.firstLineHeadIndent, 18.0);
    EXPECT_EQ(first.tailIndent, -10.0);
    EXPECT_EQ(first.paragraphSpacingBefore, 6.0);
    EXPECT_EQ(first.paragraphSpacing, 12.0);
    EXPECT_EQ(first.minimumLineHeight, 15.0);
    EXPECT_EQ(first.maximumLineHeight, 15.0);
    EXPECT_EQ(first.baseWritingDirection, WritingDirection::RightToLeft);
    // Index 3 is the newline written by \par, and it must carry the style of the paragraph it
    // ends.
    EXPECT_EQ(styleAt(text, 3), first) << "the paragraph's break carries its style";

    const ParagraphStyle second = styleAt(text, 4);
    EXPECT_EQ(second.alignment, TextAlignment::Right);
    // \sl360\slmult1 is 360 / 240, that is 1.5.
    EXPECT_EQ(second.lineHeightMultiple, 1.5);
    EXPECT_EQ(second.headIndent, 36.0) << "paragraph formats hold until \\pard";
    // \plain resets character formats, so font f0 (Times) comes back.
    EXPECT_EQ(fontAt(text, 4).family(), QStringLiteral("Times")) << "\\plain returns to the default font";

    // E at index 6 follows \pard, and its style must equal a default ParagraphStyle.
    EXPECT_EQ(styleAt(text, 6), ParagraphStyle()) << "\\pard resets the paragraph";
    EXPECT_TRUE(text.attributeAt(AttributeName::Link, 6).isNull());
    // Index 7 is F, the field result. The link covers only that, and G at index 8 has none.
    const AttributeValue link = text.attributeAt(AttributeName::Link, 7);
    ASSERT_TRUE(link.get<QUrl>());
    EXPECT_EQ(*link.get<QUrl>(), QUrl(QStringLiteral("https://example.org/a")));
    EXPECT_EQ(text.attributeAt(AttributeName::Underline, 7).toInt(), UnderlineStyleSingle);
    EXPECT_TRUE(text.attributeAt(AttributeName::Link, 8).isNull());
}

TEST(RtfReader, DocumentBackgroundAndAttachments)
{
    // A background fillColor of 255 must come out as pure red. Each \'ac inside a picture group
    // stands for the picture.
    const QByteArray rtf = "{\\rtf1{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 255}}}}}"
                           "a{{\\NeXTGraphic pic.png \\width10 \\height10}\\'ac}b{{\\NeXTGraphic ../x \\width0}\\'ac}c}";
    TextDocumentAttributes document;
    RtfReader::Options options;
    QStringList asked;
    // The loader is asked for each NeXTGraphic name as written, "../x" included. Where it returns
    // null, that picture leaves no character.
    options.attachmentForFile = [&](const QString &name) -> std::shared_ptr<TextAttachment> {
        asked << name;
        return name == u"pic.png" ? std::make_shared<TextAttachment>() : nullptr;
    };
    const auto text = RtfReader::read(rtf, options, &document);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), QStringLiteral("a\uFFFCbc"));
    EXPECT_TRUE(text->attributeAt(AttributeName::Attachment, 1).attachment());
    EXPECT_EQ(asked, (QStringList{QStringLiteral("pic.png"), QStringLiteral("../x")}));
    EXPECT_EQ(document.backgroundColor, Color::rgb(1, 0, 0));
    // Without attachmentForFile no attachment is made, and each picture group leaves nothing.
    const auto withoutLoader = RtfReader::read(rtf);
    ASSERT_TRUE(withoutLoader);
    EXPECT_EQ(withoutLoader->string(), QStringLiteral("abc"));
}

TEST(RtfReader, RefusedInput)
{
    Error error;
    EXPECT_FALSE(RtfReader::read("plain words", nullptr, &error));
    EXPECT_EQ(error.domain, TextFormatError::Domain);
    EXPECT_EQ(error.code, TextFormatError::NotInFormat);

    // 100000 nested groups must hit the TooDeep limit while 400 still read, so the limit lies
    // between the two.
    const QByteArray deep = "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}";
    EXPECT_FALSE(RtfReader::read(deep, nullptr, &error));
    EXPECT_EQ(error.code, TextFormatError::TooDeep);

    RtfReader::Options small;
    // The 18-byte document below exceeds a maxInputSize of 10.
    small.maxInputSize = 10;
    EXPECT_FALSE(RtfReader::read("{\\rtf1 0123456789}", small, nullptr, &error));
    EXPECT_EQ(error.code, TextFormatError::TooLarge);

    // Deep but allowed nesting still reads.
    const QByteArray nested = "{\\rtf1 " + QByteArray(400, '{') + "x" + QByteArray(400, '}') + "}";
    EXPECT_EQ(readRtf(nested).string(), QStringLiteral("x"));
}

// Random and mutated input: the reader must return (text or error) without
// crashing, hanging or growing the text beyond the input.
TEST(RtfReader, HostileInputLoop)
{
    // A fixed seed makes every run replay the same 1500 inputs, so a failing round can be
    // reproduced by its number.
    QRandomGenerator random(20261214);
    const QByteArray sample = orvane::test::readFile(orvane::test::dataPath(QStringLiteral("formats/sample.rtf")));
    // Structural characters, digits, letters found in common control words, and two bytes above
    // 0x7F. The backslash appears twice, so control words come up more often.
    const QByteArray alphabet = "{}\\\\\\'*;0123456789abcdefuclsparbinrtf -\n\xe9\xff";
    for (int round = 0; round < 1500; ++round) {
        QByteArray data;
        // Even rounds make 1 to 20 edits to the sample. An edit replaces a byte from the alphabet,
        // deletes 1 to 40 bytes, or inserts a copy of up to 59 bytes taken from elsewhere in the
        // data.
        if (round % 2 == 0) {
            data = sample;
            const int edits = 1 + int(random.bounded(20));
            for (int e = 0; e < edits && !data.isEmpty(); ++e) {
                const int at = int(random.bounded(int(data.size())));
                switch (random.bounded(3)) {
                case 0: data[at] = alphabet[int(random.bounded(int(alphabet.size())))]; break;
                case 1: data.remove(at, 1 + int(random.bounded(40))); break;
                default: data.insert(at, data.mid(int(random.bounded(int(data.size()))), int(random.bounded(60)))); break;
                }
            }
        } else {
            // Odd rounds append up to 1999 alphabet characters to a bare header, which is never
            // closed unless a brace is drawn.
            data = "{\\rtf1 ";
            const int n = int(random.bounded(2000));
            for (int i = 0; i < n; ++i)
                data += alphabet[int(random.bounded(int(alphabet.size())))];
        }
        Error error;
        const auto text = RtfReader::read(data, nullptr, &error);
        if (text)
            EXPECT_LE(text->length(), uint64_t(data.size())) << "round " << round;
        else
            EXPECT_FALSE(error.isNull()) << "round " << round;
    }
}
