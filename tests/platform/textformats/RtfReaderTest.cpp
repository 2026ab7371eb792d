#include "platform/foundation/TextAttachment.h"
#include "platform/foundation/TextList.h"
#include "platform/text/RtfReader.h"
#include "platform/text/TextFormatError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QUrl>

using namespace orvane::platform;

namespace {

AttributedString readRtf(const QByteArray &rtf, TextDocumentAttributes *document = nullptr)
{
    Error error;
    auto text = RtfReader::read(rtf, document, &error);
    EXPECT_TRUE(text.has_value()) << error.toString().toStdString();
    return text.value_or(AttributedString());
}

FontDescriptor fontAt(const AttributedString &text, qsizetype index)
{
    const AttributeValue v = text.attributeAt(AttributeName::Font, uint64_t(index));
    return v.font() ? *v.font() : FontDescriptor();
}

ParagraphStyle styleAt(const AttributedString &text, qsizetype index)
{
    const AttributeValue v = text.attributeAt(AttributeName::ParagraphStyle, uint64_t(index));
    return v.paragraphStyle() ? *v.paragraphStyle() : ParagraphStyle();
}

std::optional<Color> colorAt(const AttributedString &text, const QString &name, qsizetype index)
{
    const AttributeValue v = text.attributeAt(name, uint64_t(index));
    return v.color() ? std::optional<Color>(*v.color()) : std::nullopt;
}

} // namespace

TEST(RtfReader, LibreOfficeDocument)
{
    const QByteArray data = orvane::test::readFile(orvane::test::dataPath(QStringLiteral("formats/sample.rtf")));
    ASSERT_FALSE(data.isEmpty());
    TextDocumentAttributes document;
    const AttributedString text = readRtf(data, &document);
    const QString s = text.string();
    EXPECT_TRUE(s.startsWith(QStringLiteral("Bold title\n"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("café, naïve, Grüße, Ελληνικά, 日本語. Emoji: 😀 done."))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("•\tFirst item\n"))) << s.toStdString();

    EXPECT_TRUE(fontAt(text, 0).isBold());
    EXPECT_EQ(styleAt(text, 0).alignment, TextAlignment::Center);
    const qsizetype italic = s.indexOf(QStringLiteral("italic"));
    EXPECT_TRUE(fontAt(text, italic).isItalic());
    EXPECT_FALSE(fontAt(text, italic).isBold());
    const qsizetype boldItalic = s.indexOf(QStringLiteral("bold italic"));
    EXPECT_TRUE(fontAt(text, boldItalic).isItalic() && fontAt(text, boldItalic).isBold());
    EXPECT_EQ(fontAt(text, italic).family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(fontAt(text, italic).pointSize(), 12.0);
    EXPECT_EQ(text.attributeAt(AttributeName::Underline, uint64_t(s.indexOf(QStringLiteral("underlined")))).toInt(),
              UnderlineStyleSingle);
    EXPECT_EQ(text.attributeAt(AttributeName::Strikethrough, uint64_t(s.indexOf(QStringLiteral("struck")))).toInt(),
              UnderlineStyleSingle);
    EXPECT_EQ(colorAt(text, AttributeName::ForegroundColor, s.indexOf(QStringLiteral("Red text"))), Color::rgb(1, 0, 0));
    EXPECT_EQ(colorAt(text, AttributeName::BackgroundColor, s.indexOf(QStringLiteral("yellow"))), Color::rgb(1, 1, 0));
    EXPECT_FALSE(colorAt(text, AttributeName::ForegroundColor, italic));

    const ParagraphStyle item = styleAt(text, s.indexOf(QStringLiteral("First item")));
    ASSERT_EQ(item.textLists.size(), 1u);
    EXPECT_EQ(item.textLists[0]->markerFormat(), QStringLiteral("{disc}"));
    EXPECT_EQ(item.headIndent, 709 / 20.0);
    EXPECT_EQ(styleAt(text, s.indexOf(QStringLiteral("Second item"))).textLists[0], item.textLists[0])
        << "the items of one list share one list object";
    EXPECT_TRUE(styleAt(text, s.indexOf(QStringLiteral("Non-ASCII"))).textLists.empty());
    EXPECT_EQ(styleAt(text, italic).lineHeightMultiple, 276 / 240.0);
    EXPECT_EQ(styleAt(text, italic).paragraphSpacing, 7.0);

    ASSERT_TRUE(document.paperSize.has_value());
    EXPECT_EQ(*document.paperSize, QSizeF(11906 / 20.0, 16838 / 20.0));
    EXPECT_EQ(document.documentType, DocumentType::RTF);
}
