/*
 * Tests HTML import. A sample file read through HtmlImport::read must give text with tab-separated
 * list markers, inline styles, colors, centered alignment and one list object shared by its items.
 * Inline markup checks nested ordered and bulleted lists, links, and images that add no text.
 * Input one byte over MaxInputSize must be refused with an error.
 */
#include "platform/foundation/TextList.h"
#include "platform/text/HtmlImport.h"
#include "FormatTestHelpers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QUrl>

using namespace orvane::platform;

using orvane::test::fontAt;
using orvane::test::styleAt;

TEST(HtmlImport, SampleDocument)
{
    const QByteArray data = orvane::test::readFile(orvane::test::dataPath(QStringLiteral("formats/sample.html")));
    ASSERT_TRUE(HtmlImport::looksLikeHtml(data));
    TextDocumentAttributes document;
    const auto text = HtmlImport::read(data, &document);
    ASSERT_TRUE(text);
    EXPECT_EQ(document.documentType, TextDocumentType::HTML);
    const QString s = text->string();
    EXPECT_TRUE(s.startsWith(QStringLiteral("Bold title\n"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("\t•\tFirst item\n\t•\tSecond item\n"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("Ελληνικά, 日本語. Emoji: 😀 done."))) << "decoded as UTF-8";

    EXPECT_TRUE(fontAt(*text, 0).isBold());
    EXPECT_EQ(styleAt(*text, 0).alignment, TextAlignment::Center);
    // The newline ending the title must carry the same paragraph style as the title's first
    // character.
    EXPECT_EQ(styleAt(*text, 0), styleAt(*text, s.indexOf(u'\n'))) << "the break carries its paragraph's style";
    EXPECT_TRUE(fontAt(*text, s.indexOf(QStringLiteral("italic"))).isItalic());
    EXPECT_EQ(text->attributeAt(AttributeName::Underline, uint64_t(s.indexOf(QStringLiteral("underlined")))).toInt(), 1);
    EXPECT_EQ(text->attributeAt(AttributeName::Strikethrough, uint64_t(s.indexOf(QStringLiteral("struck")))).toInt(), 1);
    const AttributeValue red = text->attributeAt(AttributeName::ForegroundColor, uint64_t(s.indexOf(QStringLiteral("Red"))));
    ASSERT_TRUE(red.color());
    EXPECT_EQ(*red.color(), Color::rgb(1, 0, 0));
    const AttributeValue yellow = text->attributeAt(AttributeName::BackgroundColor, uint64_t(s.indexOf(QStringLiteral("yellow"))));
    ASSERT_TRUE(yellow.color());
    EXPECT_EQ(*yellow.color(), Color::rgb(1, 1, 0));
    const ParagraphStyle first = styleAt(*text, s.indexOf(QStringLiteral("First")));
    const ParagraphStyle second = styleAt(*text, s.indexOf(QStringLiteral("Second")));
    ASSERT_EQ(first.textLists.size(), 1u);
    // Both items of the bulleted list hold equal list entries, so they belong to one list.
    EXPECT_EQ(first.textLists[0], second.textLists[0]);
    EXPECT_EQ(first.textLists[0]->markerFormat(), QStringLiteral("{disc}"));
}

TEST(HtmlImport, NestedOrderedListsLinksAndNoResources)
{
    const AttributedString text = HtmlImport::fromHtml(QStringLiteral(
        "<ol><li>one<ul><li>inner</li></ul></li><li>two</li></ol>"
        "<p>a <a href=\"https://example.org/\">link</a> <img src=\"file:///etc/passwd\"> "
        "<img src=\"http://127.0.0.1:1/x.png\"> end</p>"));
    const QString s = text.string();
    // The images add no characters: the three spaces around them stay before "end", and neither
    // source appears in the text.
    EXPECT_EQ(s, QStringLiteral("\t1.\tone\n\t•\tinner\n\t2.\ttwo\na link   end")) << s.toStdString();
    const ParagraphStyle one = styleAt(text, s.indexOf(QStringLiteral("one")));
    const ParagraphStyle inner = styleAt(text, s.indexOf(QStringLiteral("inner")));
    ASSERT_EQ(one.textLists.size(), 1u);
    // The inner item carries the outer ordered list first, then its own bulleted list.
    ASSERT_EQ(inner.textLists.size(), 2u);
    EXPECT_EQ(inner.textLists[0], one.textLists[0]);
    EXPECT_EQ(one.textLists[0]->markerFormat(), QStringLiteral("{decimal}."));
    const AttributeValue link = text.attributeAt(AttributeName::Link, uint64_t(s.indexOf(QStringLiteral("link"))));
    ASSERT_TRUE(link.get<QUrl>());
    EXPECT_EQ(*link.get<QUrl>(), QUrl(QStringLiteral("https://example.org/")));
    // Text with no font markup ends up with a 12-point font.
    EXPECT_EQ(fontAt(text, s.indexOf(QStringLiteral("end"))).pointSize(), 12.0);
}

TEST(HtmlImport, RefusesOversizedInput)
{
    Error error;
    // No document attributes are requested, but the error must still be filled.
    EXPECT_FALSE(HtmlImport::read(QByteArray(HtmlImport::MaxInputSize + 1, 'a'), nullptr, &error));
    EXPECT_FALSE(error.isNull());
}
