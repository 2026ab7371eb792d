/*
 * Builds the tags the find/replace tests put into text. rate and volume each make one global tag.
 * The pair helpers make an opening and a closing local tag of one class and value and join them
 * through paired, which gives the closing tag the opening tag's id and has it reuse the opening
 * tag's value.
 */
#include "FindReplaceTestSupport.h"

#include "tags/RateTag.h"
#include "tags/SkipTextTag.h"
#include "tags/VolumeTag.h"

namespace orvane::test {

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
