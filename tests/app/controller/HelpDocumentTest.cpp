// The first-launch help document: the package in the resources is what the writer
// makes of its markup, and the markup refuses what it cannot express.
#include "app/helpwriter/HelpDocumentMarkup.h"
#include "document/Document.h"
#include "document/DocumentPackageReader.h"
#include "tags/ChapterTag.h"
#include "tags/RateTag.h"
#include "tags/TagsAnalysis.h"

#include <QFile>

#include <gtest/gtest.h>

namespace orvane {
namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(HelpDocumentTest, TheResourceIsTheWrittenMarkup)
{
    const QString markup = readText(QStringLiteral(ORVANE_SOURCE_DIR "/resources/help/getHelp.txt"));
    ASSERT_FALSE(markup.isEmpty());
    // The markup parsed in memory is the reference: the package stored in the resources must hold
    // exactly the same string. An edit to the .txt that is not written again into the .orvane
    // fails the comparison below, and the failure message names the command that writes it again.
    const std::optional<platform::AttributedString> expected = HelpDocumentMarkup::parse(markup);
    ASSERT_TRUE(expected);

    platform::Error error;
    const auto contents =
        DocumentPackageReader::decode(QStringLiteral(ORVANE_SOURCE_DIR "/resources/data/getHelp.orvane"), nullptr, &error);
    // The decode error's text is printed only when no contents come back.
    ASSERT_TRUE(contents) << qPrintable(error.toString());
    ASSERT_TRUE(contents->text);
    EXPECT_EQ(contents->text->string(), expected->string())
        << "run build/bin/orvane-help-writer resources/help/getHelp.txt resources/data/getHelp.orvane";
    // Every local pair of the guide is whole and every heading has its chapter tag.
    std::vector<InverseTagsPair> inverse;
    platform::IndexSet broken;
    // getInverseTags fills both outputs; for the guide each must stay empty.
    TagsAnalysis::getInverseTags(*contents->text, &inverse, &broken);
    EXPECT_TRUE(inverse.empty());
    EXPECT_TRUE(broken.isEmpty());
    int chapters = 0;
    // The enumeration covers the whole text, from 0 to its length. The position and stop arguments
    // of the callback go unused, and each tag that casts to ChapterTag counts one.
    TagsAnalysis::enumerateControlTags(*contents->text, platform::Range{0, contents->text->length()}, false,
                                       [&](const std::shared_ptr<ControlTag> &tag, uint64_t, bool &) {
                                           chapters += std::dynamic_pointer_cast<ChapterTag>(tag) ? 1 : 0;
                                       });
    // Each line that opens with "# " should give one chapter: every "\n# ", plus one when the
    // markup itself starts with "# ". For example, "# A\ntext\n# B" expects 1 + 1 = 2 chapter
    // tags.
    EXPECT_EQ(chapters, markup.count(QStringLiteral("\n# ")) + (markup.startsWith(QStringLiteral("# ")) ? 1 : 0));
}

TEST(HelpDocumentTest, MarkupMakesPairsAndRefusesWhatItCannotExpress)
{
    const auto text = HelpDocumentMarkup::parse(QStringLiteral("a {rate 90}b{/rate} c"));
    ASSERT_TRUE(text);
    // Each tag becomes one object replacement character and the parser adds a final newline. So "a
    // " fills indexes 0 and 1, the opening tag is at 2, "b" at 3 and the closing tag at 4, which
    // are the positions looked up below.
    EXPECT_EQ(text->string(), QStringLiteral("a \uFFFCb\uFFFC c\n"));
    const auto opening = std::dynamic_pointer_cast<RateTag>(TagsAnalysis::controlTagAt(*text, 2));
    const auto closing = std::dynamic_pointer_cast<RateTag>(TagsAnalysis::controlTagAt(*text, 4));
    ASSERT_TRUE(opening && closing);
    // The same id and the same value container show that the two attachments are one pair sharing
    // one value.
    EXPECT_EQ(opening->tagId(), closing->tagId());
    EXPECT_EQ(opening->existingTagValueContainer(), closing->existingTagValueContainer());
    EXPECT_DOUBLE_EQ(opening->rate(), 90.0);

    // In turn: an opening never closed, a closing with no opening, a rate without its value, a
    // lone voice tag, and a skip opening ended by a rate closing. Each must fail and must also
    // leave a message in error.
    for (const char *bad : {"{rate 90}never closed", "{/rate}", "{rate}no value{/rate}", "{voice 1}", "{skip}a{/rate}"}) {
        QString error;
        EXPECT_FALSE(HelpDocumentMarkup::parse(QString::fromUtf8(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

} // namespace
} // namespace orvane
