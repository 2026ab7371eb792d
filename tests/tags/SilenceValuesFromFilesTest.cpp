// Pause lengths stored by another program or a damaged file: a negative or
// fractional number never turns into an enormous pause.
#include <gtest/gtest.h>

#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/SilenceTag.h"

#include <cmath>
#include <limits>

using namespace orvane;
using platform::ArchiveValue;

namespace {

// A value as a file might store it, with the pause that should be read back from it.
struct Stored {
    const char *name;
    ArchiveValue value;
    uint64_t read;
};

std::vector<Stored> storedSilences()
{
    // Negative and NaN values read as 0, and fractions drop toward zero, so 750.9 reads as 750.
    return {
        {"a pause", ArchiveValue::fromInteger(500), 500},
        {"a negative whole number", ArchiveValue::fromInteger(-1), 0},
        {"the most negative whole number", ArchiveValue::fromInteger(std::numeric_limits<qint64>::min()), 0},
        {"a negative fraction", ArchiveValue::fromReal(-250.5), 0},
        {"a fraction", ArchiveValue::fromReal(750.9), 750},
        {"not a number", ArchiveValue::fromReal(std::nan("")), 0},
    };
}

TEST(SilenceValuesFromFilesTest, ASilenceTagReadsStoredNumbersWithoutWrappingAround)
{
    for (const Stored &stored : storedSilences()) {
        SCOPED_TRACE(stored.name);
        SilenceTag tag;
        // The value arrives as the tag's control value, the way it would come from a file.
        tag.setControlTagValue(stored.value);
        EXPECT_EQ(tag.silenceTimeInterval(), stored.read);
    }
}

TEST(SilenceValuesFromFilesTest, ACustomisedTagReadsItsStoredPauseWithoutWrappingAround)
{
    const auto tagTemplate = std::make_shared<CustomTagTemplate>();
    for (const Stored &stored : storedSilences()) {
        SCOPED_TRACE(stored.name);
        CustomTag tag(tagTemplate, ControlTagScopeGlobal);
        // The template's values are copied first. The customised flag is then set so the stored
        // pause belongs to the tag itself, which the assertion on isCustomized confirms.
        tag.copyTemplateValues();
        tag.setTagPropertyValue(ArchiveValue::fromBool(true), CustomTag::IsTagCustomizedKey);
        tag.setTagPropertyValue(stored.value, CustomTag::SilenceKey);
        ASSERT_TRUE(tag.isCustomized());
        EXPECT_EQ(tag.silence(), stored.read);
    }
}

} // namespace
