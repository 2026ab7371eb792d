#include "tags/TagImageStorages.h"

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

QImage badge(int side = 8)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

QString key(int i) { return QStringLiteral("key%1").arg(i); }

TEST(TagImageStoragesTest, keepsImagesInUseAndFewOthers)
{
    TagImageStorages storages(6);
    QList<QImage> shown; // what the tags' cells hold
    for (int i = 0; i < 40; ++i) {
        shown << badge();
        storages.store(i % 6, key(i), shown.last());
    }
    EXPECT_EQ(storages.totalImageCount(), 40); // all in use
    EXPECT_EQ(storages.imagesInUse(), 40);

    // The tags let go of the first 30 images: once something else is stored,
    // only a reserve of the most recently used ones stays beside it.
    shown.erase(shown.begin(), shown.begin() + 30);
    storages.store(0, key(100), badge()); // held by no one once stored
    EXPECT_EQ(storages.imagesInUse(), 10);
    EXPECT_EQ(storages.totalImageCount(), 10 + TagImageStorages::UnusedReserve + 1);
    EXPECT_FALSE(storages.image(0, key(100)).isNull()); // the newest unused one stays
    EXPECT_TRUE(storages.find(key(0)).isNull());                          // the oldest went

    storages.purgeUnused();
    EXPECT_EQ(storages.totalImageCount(), 10);
    EXPECT_EQ(storages.unusedBytes(), 0);
    shown.clear();
    storages.purgeUnused();
    EXPECT_EQ(storages.totalImageCount(), 0);
}

TEST(TagImageStoragesTest, imagesLetGoOfWithoutNewDrawingsLeaveOnLaterLookups)
{
    // Tags switch to images already cached (nothing is stored), letting go of
    // their old ones: lookups alone bring the cache back to its bound.
    TagImageStorages storages(2);
    QList<QImage> shown;
    for (int i = 0; i < 30; ++i) {
        shown << badge();
        storages.store(0, key(i), shown.last());
    }
    shown.clear();
    for (int i = 0; i < TagImageStorages::LookupsPerSweep; ++i)
        storages.find(key(29));
    // The reserve, and the image being handed out by the sweeping lookup.
    EXPECT_EQ(storages.totalImageCount(), TagImageStorages::UnusedReserve + 1);
    EXPECT_FALSE(storages.find(key(29)).isNull());
    EXPECT_TRUE(storages.find(key(0)).isNull());
}

TEST(TagImageStoragesTest, reserveIsBoundedInBytes)
{
    TagImageStorages storages(2);
    // Images larger than the reserve are not kept once no one holds them.
    storages.store(0, key(1), badge(400)); // 640 kB
    storages.store(1, key(2), badge());
    EXPECT_TRUE(storages.image(0, key(1)).isNull());
    EXPECT_FALSE(storages.image(1, key(2)).isNull());
    EXPECT_LE(storages.unusedBytes(), TagImageStorages::UnusedReserveBytes);
}

TEST(TagImageStoragesTest, recentlyUsedImagesStayLongest)
{
    TagImageStorages storages(2);
    // The reserve and one more, then another: the least recently used one goes.
    for (int i = 0; i <= TagImageStorages::UnusedReserve; ++i)
        storages.store(0, key(i), badge());
    EXPECT_FALSE(storages.find(key(0)).isNull()); // asked for again: now the most recent
    storages.store(1, key(99), badge());
    EXPECT_FALSE(storages.find(key(0)).isNull());
    EXPECT_TRUE(storages.find(key(1)).isNull());
    EXPECT_EQ(storages.totalImageCount(), TagImageStorages::UnusedReserve + 1);
}

} // namespace
} // namespace orvane::test
