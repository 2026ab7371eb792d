/*
 * Checks that BoundedRead::readAll returns a device's bytes only while they fit within a byte
 * limit, reports TooLarge through its out-parameter once they do not, and sizes its buffer by what
 * it read rather than by the limit.
 */
#include <gtest/gtest.h>

#include "platform/foundation/BoundedRead.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>

using namespace orvane::platform;
using Failure = BoundedRead::Failure;

TEST(BoundedRead, readsUpToTheLimitAndNoFurther)
{
    struct Row { const char *name; qsizetype size; qint64 limit; bool read; };
    const Row rows[] = {
        {"nominal: empty", 0, 10, true},
        {"nominal: exactly the limit", 100000, 100000, true},
        {"robustness: one byte more", 100001, 100000, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray data(row.size, 'x');
        QBuffer buffer(&data);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        // The failure starts as ReadError, so the check below shows that readAll wrote None or
        // TooLarge over it.
        Failure failure = Failure::ReadError;
        const auto bytes = BoundedRead::readAll(buffer, row.limit, &failure);
        EXPECT_EQ(bool(bytes), row.read);
        EXPECT_EQ(failure, row.read ? Failure::None : Failure::TooLarge);
        if (bytes) {
            EXPECT_EQ(*bytes, data);
        }
    }
    // A device without an end stops at the limit.
    QFile zeros("/dev/zero");
    ASSERT_TRUE(zeros.open(QIODevice::ReadOnly));
    Failure failure = Failure::None;
    // /dev/zero has no end, so the read can stop only by reaching the 1 MiB limit (1 << 20 bytes).
    EXPECT_FALSE(BoundedRead::readAll(zeros, 1 << 20, &failure));
    EXPECT_EQ(failure, Failure::TooLarge);
}

// A small file read under a large limit takes memory for the file, not for the limit.
TEST(BoundedRead, allocatesForTheFileNotForTheLimit)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("a small file");
    file.seek(0);
    const auto bytes = BoundedRead::readAll(file, qint64(1) << 30);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, QByteArray("a small file"));
    // A capacity under 64 KiB shows the buffer grew with the twelve bytes read and was not
    // reserved at the 1 GiB limit.
    EXPECT_LT(bytes->capacity(), 1 << 16);
}
