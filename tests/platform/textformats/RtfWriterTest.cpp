/*
 * Tests the RTF writer mostly by round trip. Text is written, read back with RtfReader and
 * compared position by position, so a loss in either direction fails. Other tests check escaping
 * to 7-bit output, lists that come back as shared TextList objects, and attachments that appear
 * only through a callback. Document attributes and line ends are checked to survive the round trip
 * as well.
 */
#include "platform/foundation/TextAttachment.h"
#include "platform/foundation/TextList.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"

#include <gtest/gtest.h>

#include <QUrl>

using namespace orvane::platform;

namespace {

// Builds the attributes every run in these tests carries: a font and a paragraph style, default
// unless one is given.
Attributes attributes(const FontDescriptor &font, const ParagraphStyle &style = {})
{
    Attributes a;
    a.insert(AttributeName::Font, font);
    a.insert(AttributeName::ParagraphStyle, style);
    return a;
}

// The RTF is printed when it cannot be read back. An empty text is returned then, so the caller's
// comparison fails.
AttributedString roundTrip(const AttributedString &text, const RtfWriter::Options &options = {},
                           TextDocumentAttributes *document = nullptr)
{
    const QByteArray rtf = RtfWriter::write(text, options);
    auto back = RtfReader::read(rtf, document);
    EXPECT_TRUE(back.has_value()) << rtf.toStdString();
    return back.value_or(AttributedString());
}

// Compares attributes at every index instead of by runs, so texts split into runs differently
// still match when each character agrees. The first difference stops the check and prints both
// sides.
void expectEqualText(const AttributedString &expected, const AttributedString &actual)
{
    ASSERT_EQ(expected.string(), actual.string());
    for (uint64_t i = 0; i < expected.length(); ++i) {
        const Attributes e = expected.attributesAt(i), a = actual.attributesAt(i);
        ASSERT_TRUE(e == a) << "at " << i << "\nexpected " << describeAttributes(e).toStdString() << "\nactual   "
                        << describeAttributes(a).toStdString();
    }
}

} // namespace

TEST(RtfWriter, RoundTripOfSupportedAttributes)
{
    ParagraphStyle centred;
    centred.alignment = TextAlignment::Center;
    centred.paragraphSpacingBefore = 6;
    centred.paragraphSpacing = 12.5;
    centred.lineHeightMultiple = 1.2;
    ParagraphStyle indented;
    indented.alignment = TextAlignment::Justified;
    indented.headIndent = 36;
    indented.firstLineHeadIndent = 18;
    indented.tailIndent = -20;
    indented.minimumLineHeight = 14;
    indented.maximumLineHeight = 20;
    indented.lineSpacing = 2;
    indented.baseWritingDirection = WritingDirection::RightToLeft;
    // One stop of each alignment, so every tab kind has to survive.
    indented.setTabStops({{TextAlignment::Left, 30}, {TextAlignment::Right, 200}, {TextAlignment::Center, 300}});
    ParagraphStyle exact;
    exact.alignment = TextAlignment::Left;
    // Equal minimum and maximum heights make an exact line height.
    exact.minimumLineHeight = exact.maximumLineHeight = 16;

    const FontDescriptor helvetica(QStringLiteral("Helvetica"), 12);
    AttributedString text;
    text.append(AttributedString(QStringLiteral("Title "), attributes(FontDescriptor(QStringLiteral("Helvetica"), 24, FontDescriptor::Bold), centred)));
    Attributes red = attributes(FontDescriptor(QStringLiteral("Times New Roman"), 13.5, FontDescriptor::Italic), centred);
    red.insert(AttributeName::ForegroundColor, Color::rgb(1, 0, 0));
    red.insert(AttributeName::BackgroundColor, Color::white(0.75));
    text.append(AttributedString(QStringLiteral("in red\n"), red));
    Attributes marked = attributes(helvetica, indented);
    marked.insert(AttributeName::Underline, int64_t(UnderlineStyleSingle));
    marked.insert(AttributeName::Strikethrough, int64_t(UnderlineStyleDouble));
    marked.insert(AttributeName::ForegroundColor, Color::rgb(0.2, 0.4, 0.6));
    // A tab, braces, a backslash, accented and CJK characters and one character beyond 16 bits all
    // go through the writer's escaping.
    text.append(AttributedString(QStringLiteral("Tab\tand {braces} \\ and café, 日本, 😀 "), marked));
    Attributes up = attributes(helvetica, indented);
    up.insert(AttributeName::Superscript, int64_t(1));
    // Superscript, a baseline offset and a thick underline are set together on one run and must
    // each come back unchanged.
    up.insert(AttributeName::BaselineOffset, 3.0);
    up.insert(AttributeName::Underline, int64_t(UnderlineStyleThick));
    text.append(AttributedString(QStringLiteral("up"), up));
    Attributes link = attributes(helvetica, indented);
    link.insert(AttributeName::Link, QUrl(QStringLiteral("https://example.org/x?a=1&b=\"2\"")));
    text.append(AttributedString(QStringLiteral("link"), link));
    text.append(AttributedString(QStringLiteral("\u2028line\n"), attributes(helvetica, indented)));
    text.append(AttributedString(QStringLiteral("exact\n\nlast"), attributes(helvetica, exact)));

    // The link's quotes travel percent-encoded: they cannot stand inside the field instruction.
    expectEqualText(text, roundTrip(text));
}

TEST(RtfWriter, ListsRoundTripAsSharedLists)
{
    auto bullets = std::make_shared<TextList>(QStringLiteral("{disc}"));
    // The last argument must come back below as startingItemNumber 3.
    auto numbers = std::make_shared<TextList>(QStringLiteral("{decimal}."), 0, 3);
    ParagraphStyle outer;
    outer.textLists = {bullets};
    outer.headIndent = outer.firstLineHeadIndent = 36;
    ParagraphStyle inner = outer;
    inner.textLists = {bullets, numbers};
    const FontDescriptor font(QStringLiteral("Helvetica"), 12);
    AttributedString text;
    text.append(AttributedString(QStringLiteral("\t•\tOne\n"), attributes(font, outer)));
    text.append(AttributedString(QStringLiteral("\t3.\tSub\n"), attributes(font, inner)));
    text.append(AttributedString(QStringLiteral("\t•\tTwo"), attributes(font, outer)));

    const AttributedString back = roundTrip(text);
    ASSERT_EQ(back.string(), text.string());
    const auto styleAt = [&](uint64_t i) { return *back.attributeAt(AttributeName::ParagraphStyle, i).paragraphStyle(); };
    // Index 3 is the O of "One", 10 the tab before "Sub" and 18 the T of "Two"; each lies inside
    // its own paragraph.
    const ParagraphStyle one = styleAt(3), sub = styleAt(10), two = styleAt(18);
    ASSERT_EQ(one.textLists.size(), 1u);
    ASSERT_EQ(sub.textLists.size(), 2u);
    EXPECT_EQ(one.textLists[0]->markerFormat(), QStringLiteral("{disc}"));
    EXPECT_EQ(sub.textLists[1]->markerFormat(), QStringLiteral("{decimal}."));
    EXPECT_EQ(sub.textLists[1]->startingItemNumber(), 3);
    // Pointer equality: the bullet list must come back as one object, shared by both bullet
    // paragraphs and by the outer level of the nested one.
    EXPECT_EQ(one.textLists[0], two.textLists[0]);
    EXPECT_EQ(one.textLists[0], sub.textLists[0]);
    EXPECT_EQ(one.headIndent, 36.0);
}

TEST(RtfWriter, Escapes)
{
    const AttributedString text(QStringLiteral("a{b}\\c é€ 😀 \u00A0"));
    const QByteArray rtf = RtfWriter::write(text);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(rtf.contains("a\\{b\\}\\\\c \\u233\\'e9\\u8364\\'80 \\u-10179?\\u-8704? \\~")) << rtf.toStdString();
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
    // Every byte of the output must be below 0x80.
    for (char c : rtf)
        EXPECT_LT(uchar(c), 0x80) << "RTF is 7-bit";
}

TEST(RtfWriter, AttachmentsAreLeftOutUnlessAsked)
{
    auto tag = std::make_shared<TextAttachment>();
    AttributedString text(QStringLiteral("before "));
    text.append(AttributedString::withAttachment(tag));
    text.append(AttributedString(QStringLiteral(" after")));
    // Without attachmentText the attachment character is dropped, leaving the two spaces that were
    // around it.
    EXPECT_EQ(RtfReader::read(RtfWriter::write(text))->string(), QStringLiteral("before  after"));

    RtfWriter::Options options;
    // The callback matches the attachment by address and gives an empty string for any other
    // attachment.
    options.attachmentText = [&](const TextAttachment &a) { return &a == tag.get() ? QStringLiteral("[tag]") : QString(); };
    EXPECT_EQ(RtfReader::read(RtfWriter::write(text, options))->string(), QStringLiteral("before [tag] after"));
}

TEST(RtfWriter, DocumentAttributesRoundTrip)
{
    RtfWriter::Options options;
    options.documentAttributes.backgroundColor = Color::rgb(1, 1, 0);
    // All sizes are whole points, so their twip values are exact and compare equal after reading.
    options.documentAttributes.paperSize = QSizeF(595, 842);
    options.documentAttributes.margins = QMarginsF(72, 36, 72, 36);
    options.documentAttributes.viewSize = QSizeF(500, 400);
    options.documentAttributes.defaultTabInterval = 36;
    TextDocumentAttributes read;
    roundTrip(AttributedString(QStringLiteral("x")), options, &read);
    EXPECT_EQ(read.backgroundColor, Color::rgb(1, 1, 0));
    EXPECT_EQ(read.paperSize, QSizeF(595, 842));
    EXPECT_EQ(read.margins, QMarginsF(72, 36, 72, 36));
    EXPECT_EQ(read.viewSize, QSizeF(500, 400));
    EXPECT_EQ(read.defaultTabInterval, 36.0);
}

TEST(RtfWriter, EmptyTextAndLineEnds)
{
    // Empty text must still write a document that reads back as an empty string.
    EXPECT_EQ(RtfReader::read(RtfWriter::write(AttributedString()))->string(), QString());
    // CRLF, a lone CR and the paragraph separator each become one paragraph break and read back as
    // \n; the trailing newline is kept.
    EXPECT_EQ(RtfReader::read(RtfWriter::write(AttributedString(QStringLiteral("a\r\nb\rc\u2029d\n"))))->string(),
              QStringLiteral("a\nb\nc\nd\n"));
}
