/*
 * Builds the benchmark document: 20 custom tag templates are inserted first, then text made of
 * groups of four tags. Each group holds an opening and closing rate tag around a passage, a
 * chapter tag and a custom tag using the templates in turn. Passages come from a seeded
 * pseudo-random word generator, so the same size always gives the same text. The whole text
 * replaces the document's storage in one step at the end.
 */
#include "BenchmarkDocument.h"

#include "tags/ChapterTag.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/RateTag.h"

#include <algorithm>

namespace orvane {

using platform::AttributedString;

namespace {

constexpr qsizetype TextSizePerMegabyte = 1024 * 1024;
constexpr int TagsPerMegabyte = 10000;
constexpr int TemplateCount = 20;

QString words(qsizetype size, uint64_t &state)
{
    static const char *const list[] = {"the", "voice", "reads", "aloud", "every", "sentence", "of", "a",
                                       "document", "with", "tags", "rate", "volume", "silence", "chapter"};
    QString text;
    text.reserve(size + 16);
    while (text.size() < size) {
        // A linear congruential step; state is passed by reference, so the sequence runs on across
        // calls. The high bits pick a word, and a sentence ends when bits from 20 up are divisible
        // by 13. The final truncate cuts to exactly size.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        text += QLatin1String(list[(state >> 33) % (sizeof(list) / sizeof(*list))]);
        text += ((state >> 20) % 13 == 0) ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    text.truncate(size);
    return text;
}

} // namespace

std::unique_ptr<Document> makeBenchmarkDocument(double megabytes)
{
    const auto TextSize = qsizetype(double(TextSizePerMegabyte) * megabytes);
    // Whole groups of four tags.
    const int TagCount = std::max(4, int(double(TagsPerMegabyte) * megabytes) / 4 * 4);
    auto document = std::make_unique<Document>();
    CustomTagTemplateList templates;
    platform::IndexSet indexes;
    for (int i = 0; i < TemplateCount; ++i) {
        auto tagTemplate = std::make_shared<CustomTagTemplate>();
        tagTemplate->setLabel(QStringLiteral("Template %1").arg(i));
        tagTemplate->setRateEnabled(true);
        tagTemplate->setRate(100 + i);
        templates << tagTemplate;
        indexes.addIndex(uint64_t(i));
    }
    document->insertCustomTagTemplates(templates, indexes, QString());

    // Groups of four tags: a rate pair around a passage, a chapter and a custom tag.
    const qsizetype piece = (TextSize - TagCount) / (TagCount / 4 * 3);
    uint64_t state = 7;
    AttributedString text;
    for (int group = 0; group < TagCount / 4; ++group) {
        auto opening = std::make_shared<RateTag>(150.0 + group % 50, ControlTagScopeLocalBegin);
        auto closing = std::make_shared<RateTag>(150.0 + group % 50, ControlTagScopeLocalEnd);
        // The shared id and value make the closing tag the pair of the opening one.
        closing->setTagId(opening->tagId());
        closing->reuseValueFromTag(opening);
        text.append(AttributedString::withAttachment(opening));
        text.append(AttributedString(words(piece, state)));
        text.append(AttributedString::withAttachment(closing));
        text.append(AttributedString(words(piece, state)));
        text.append(AttributedString::withAttachment(std::make_shared<ChapterTag>(QStringLiteral("Part %1").arg(group))));
        text.append(AttributedString(words(piece, state)));
        text.append(AttributedString::withAttachment(
            std::make_shared<CustomTag>(templates[group % TemplateCount], ControlTagScopeGlobal)));
    }
    document->replaceRealStorageWithAttributedString(text);
    return document;
}

} // namespace orvane
