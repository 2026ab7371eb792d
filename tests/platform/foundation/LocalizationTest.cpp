/*
 * Checks that localized returns the text stored for a known key and falls back to returning the
 * key itself when no text exists for it.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Localization.h"

using orvane::platform::localized;

TEST(Localization, knownKeyGivesItsText)
{
    EXPECT_EQ(localized(QStringLiteral("ApplicationName")), QStringLiteral("Orvane"));
}

TEST(Localization, missingKeyShowsTheKey)
{
    EXPECT_EQ(localized(QStringLiteral("NoSuchKeyAnywhere")), QStringLiteral("NoSuchKeyAnywhere"));
}
