// The hot-key service's modifiers from the settings' flags, and the fake
// service the application tests run on.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/desktop/FakeHotKeys.h"
#include "platform/desktop/HotKeys.h"

using namespace orvane::platform;

// Each known flag bit maps to its own modifier value, and combined bits map to the OR of their
// values. For example, 1572864 is (1 << 20) | (1 << 19), so it maps to 0x100 | 0x800 = 0x900.
TEST(HotKeys, modifiersFromFlagsConvertsEachMaskAndDropsTheRest)
{
    struct Row {
        const char *name;
        quint64 flags;
        quint32 expected;
    };
    const Row rows[] = {
        {"command", 1ull << 20, 0x100},
        {"option", 1ull << 19, 0x800},
        {"control", 1ull << 18, 0x1000},
        {"shift", 1ull << 17, 0x200},
        {"command and option (the defaults)", 1572864, 0x900},
        {"function key passes unchanged", (1ull << 23) | (1ull << 17), 0x800000 | 0x200},
        {"caps lock and other bits are dropped", (1ull << 16) | (1ull << 21) | 0xFF, 0},
        {"none", 0, 0},
    };
    // In the "dropped" row, bits 16 and 21 and the low byte have no mapping and leave 0. The
    // function bit 23 is passed on as 0x800000 alongside shift's 0x200.
    for (const Row &row : rows)
        EXPECT_EQ(HotKeys::modifiersFromFlags(row.flags), row.expected) << row.name;
}

// holdElsewhere makes 35 with 0x900 unavailable, so registering it gives ExistsError. A free
// combination registers, and pressing it emits hotKeyPressed with the identifier that was given;
// its id field reads 2. After unregistering by the returned reference, the press reports false.
// Turning support off makes every registration fail with UnsupportedError.
TEST(HotKeys, theFakeRefusesHeldCombinationsAndPressesOnlyLiveOnes)
{
    FakeHotKeys keys;
    QSignalSpy pressed(&keys, &HotKeys::hotKeyPressed);
    keys.holdElsewhere(35, 0x900);
    quint64 reference = 0;
    EXPECT_EQ(keys.registerHotKey(35, 0x900, {1, 1}, &reference), HotKeys::ExistsError);
    ASSERT_EQ(keys.registerHotKey(15, 0x900, {1, 2}, &reference), HotKeys::NoError);
    EXPECT_TRUE(keys.press(15, 0x900));
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed[0][0].value<HotKeys::Identifier>().id, 2u);
    EXPECT_EQ(keys.unregisterHotKey(reference), HotKeys::NoError);
    EXPECT_FALSE(keys.press(15, 0x900));
    keys.setSupported(false);
    EXPECT_EQ(keys.registerHotKey(15, 0x900, {1, 2}, &reference), HotKeys::UnsupportedError);
}
