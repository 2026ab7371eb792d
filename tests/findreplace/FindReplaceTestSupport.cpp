#include "FindReplaceTestSupport.h"

#include "tags/RateTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TagsAnalysis.h"
#include "tags/VolumeTag.h"

#include <QHash>

namespace orvane::test {

using platform::AttributedString;

AttributedString taggedText(std::initializer_list<Piece> pieces)
{
    AttributedString text;
    for (const Piece &piece : pieces) {
        if (const QString *string = std::get_if<QString>(&piece))
            text.append(AttributedString(*string));
        else
            text.append(AttributedString::withAttachment(std::get<TagPtr>(piece)));
    }
    return text;
}

QString shape(const AttributedString &text)
{
    QHash<QString, QChar> letters;
    QString out;
    const QString &string = text.string();
    for (qsizetype i = 0; i < string.size(); ++i) {
        const auto tag = TagsAnalysis::controlTagAt(text, uint64_t(i));
        if (!tag) {
            out += string[i];
            continue;
        }
        if (!letters.contains(tag->tagId()))
            letters.insert(tag->tagId(), QChar(char16_t(u'A' + letters.size())));
        const QChar scope = tag->scopeType() == ControlTagScopeGlobal      ? u'='
                            : tag->scopeType() == ControlTagScopeLocalBegin ? u'+'
                                                                            : u'-';
        QString name = tag->className();
        name.chop(3); // "Tag"
        out += u'<' + name + scope + letters.value(tag->tagId()) + u'>';
    }
    return out;
}

TagPtr rate(double wordsPerMinute) { return std::make_shared<RateTag>(wordsPerMinute, ControlTagScopeGlobal); }
TagPtr volume(double level) { return std::make_shared<VolumeTag>(level, ControlTagScopeGlobal); }

namespace {

std::pair<TagPtr, TagPtr> paired(TagPtr opening, TagPtr closing)
{
    closing->setTagId(opening->tagId());
    closing->reuseValueFromTag(opening);
    return {opening, closing};
}

} // namespace

std::pair<TagPtr, TagPtr> ratePair(double wordsPerMinute)
{
    return paired(std::make_shared<RateTag>(wordsPerMinute, ControlTagScopeLocalBegin),
                  std::make_shared<RateTag>(wordsPerMinute, ControlTagScopeLocalEnd));
}

std::pair<TagPtr, TagPtr> volumePair(double level)
{
    return paired(std::make_shared<VolumeTag>(level, ControlTagScopeLocalBegin),
                  std::make_shared<VolumeTag>(level, ControlTagScopeLocalEnd));
}

std::pair<TagPtr, TagPtr> skipPair()
{
    return paired(std::make_shared<SkipTextTag>(true, ControlTagScopeLocalBegin),
                  std::make_shared<SkipTextTag>(true, ControlTagScopeLocalEnd));
}

} // namespace orvane::test
