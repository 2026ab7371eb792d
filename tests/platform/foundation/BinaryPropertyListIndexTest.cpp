// The index reads binary property lists in place: it must accept exactly the
// bytes the reader accepts and give the same values, however odd the bytes.
#include <gtest/gtest.h>

#include "platform/foundation/BinaryPropertyList.h"
#include "platform/foundation/PropertyList.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

using namespace orvane::platform;

namespace {

// A binary property list of the given objects (object 0 is the root), with
// references of refSize bytes and two-byte offsets.
QByteArray bplist(const std::vector<QByteArray> &objects, int refSize = 1)
{
    // Writes the header and the objects back to back, recording where each object starts.
    QByteArray out("bplist00");
    std::vector<int> offsets;
    for (const QByteArray &object : objects) {
        offsets.push_back(int(out.size()));
        out += object;
    }
    const int table = int(out.size());
    for (int offset : offsets)
        out += char(offset >> 8), out += char(offset & 0xFF);
    // A zeroed 32-byte trailer; only the low bytes of the object count and of the table offset are
    // set, so both must stay below 65536.
    QByteArray trailer(32, '\0');
    trailer[6] = 2; // offset size
    trailer[7] = char(refSize);
    trailer[14] = char(objects.size() >> 8);
    trailer[15] = char(objects.size() & 0xFF);
    trailer[30] = char(table >> 8);
    trailer[31] = char(table & 0xFF);
    return out + trailer;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

QByteArray ascii(const char *text)
{
    const QByteArray body(text);
    // The length goes into the marker's low four bits, so this only suits texts of at most 15
    // bytes.
    return char(0x50 | body.size()) + body;
}

// Nested arrays: each of `levels` arrays holds the next `width` times; the last holds nothing.
QByteArray nestedArrays(int levels, int width)
{
    std::vector<QByteArray> objects;
    for (int level = 0; level < levels; ++level) {
        // Each array's marker holds its count, width for every level but the last, which is empty.
        QByteArray array(1, char(0xA0 | (level + 1 < levels ? width : 0)));
        for (int i = 0; level + 1 < levels && i < width; ++i)
            array += char((level + 1) >> 8), array += char((level + 1) & 0xFF);
        objects.push_back(array);
    }
    // Every level points at the same next object, so the file stays small while reading it out
    // yields width^(levels-1) empty arrays; 23 levels of width 2 give 2^22 = 4,194,304.
    return bplist(objects, 2);
}

// The index accepts what the reader accepts, and reads the same value.
void expectSameAsReader(const QByteArray &data, const std::string &label)
{
    const auto tree = PropertyList::fromBytes(data);
    const auto index = BinaryPropertyList::Index::read(data);
    // Both must accept or both must refuse; only when the index accepts are the values compared.
    ASSERT_EQ(index.has_value(), tree.has_value()) << label;
    if (index)
        EXPECT_EQ(index->value(index->root()), *tree) << label;
}

} // namespace

TEST(BinaryPropertyListIndex, acceptsAndReadsWhatTheReaderDoes)
{
    const struct {
        std::string label;
        QByteArray data;
        bool accepted;
    } cases[] = {
        {"CF$UID dictionary", bplist({bytes({0xD1, 1, 2}), ascii("CF$UID"), bytes({0x10, 7})}), true},
        {"CF$UID with a string value", bplist({bytes({0xD1, 1, 2}), ascii("CF$UID"), ascii("7")}), true},
        {"repeated key", bplist({bytes({0xD2, 1, 1, 2, 3}), ascii("a"), bytes({0x10, 1}), bytes({0x10, 2})}), true},
        {"key above 0x7F", bplist({bytes({0xD1, 1, 2}), bytes({0x52, 0xC3, 0xA9}), bytes({0x09})}), true},
        {"UTF-16 key", bplist({bytes({0xD1, 1, 2}), bytes({0x61, 0x00, 0xE9}), bytes({0x08})}), true},
        {"16-byte integer", bplist({bytes({0xA1, 1}), bytes({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 1})}), true},
        {"shared child", bplist({bytes({0xA2, 1, 1}), ascii("x")}), true},
        {"NUL in a key", bplist({bytes({0xD1, 1, 2}), bytes({0x52, 'a', 0}), bytes({0x09})}), false},
        {"key that is not a string", bplist({bytes({0xD1, 1, 2}), bytes({0x10, 1}), bytes({0x09})}), false},
        {"array holding itself", bplist({bytes({0xA1, 0})}), false},
        {"reference out of range", bplist({bytes({0xA1, 5})}), false},
        {"set", bplist({bytes({0xC1, 1}), bytes({0x09})}), false},
        {"bad 16-byte integer", bplist({bytes({0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1})}), false},
        {"string past the table", bplist({bytes({0x5F, 0x10, 0x7F, 'a'})}), false},
        {"nested to the limit", nestedArrays(PropertyList::maxDepth, 1), true},
        {"nested past the limit", nestedArrays(PropertyList::maxDepth + 1, 1), false},
        {"values multiplied past the limit", nestedArrays(23, 2), false},
    };
    for (const auto &c : cases) {
        // Each case is checked against its stated verdict as well as against the reader, so the
        // two cannot agree on a wrong answer.
        EXPECT_EQ(BinaryPropertyList::Index::read(c.data).has_value(), c.accepted) << c.label;
        expectSameAsReader(c.data, c.label);
    }
}

TEST(BinaryPropertyListIndex, looksUpKeysAsTheyRead)
{
    const auto repeated = BinaryPropertyList::Index::read(
        bplist({bytes({0xD2, 1, 1, 2, 3}), ascii("a"), bytes({0x10, 1}), bytes({0x10, 2})}));
    ASSERT_TRUE(repeated);
    // With the key repeated, lookup finds the last entry, as the reader does, and reads 2.
    EXPECT_EQ(repeated->leaf(*repeated->value(0, u"a")).toInteger(), 2); // the last one, as reading keeps it
    EXPECT_FALSE(repeated->value(0, u"b"));

    const auto decoded = BinaryPropertyList::Index::read(bplist({bytes({0xD1, 1, 2}), bytes({0x52, 0xC3, 0xA9}), bytes({0x09})}));
    ASSERT_TRUE(decoded);
    // The key is matched by its decoded text, not by its bytes taken one per character.
    EXPECT_TRUE(decoded->value(0, u"\u00E9"));
    EXPECT_FALSE(decoded->value(0, u"\u00C3\u00A9"));

    const auto uid = BinaryPropertyList::Index::read(bplist({bytes({0xA1, 1}), bytes({0xD1, 2, 3}), ascii("CF$UID"), bytes({0x10, 7})}));
    ASSERT_TRUE(uid);
    // A dictionary whose only key is CF$UID reads as a UID, not as a dictionary, in the index too.
    EXPECT_EQ(uid->uid(uid->element(0, 0)), 7u);
    EXPECT_FALSE(uid->isDictionary(uid->element(0, 0)));
}

// Every single-byte change of a real archive: accepted and read alike.
TEST(BinaryPropertyListIndex, damagedArchivesReadAlike)
{
    const QByteArray archive = orvane::test::readFile(orvane::test::dataPath("archives/graph.bplist"));
    ASSERT_FALSE(archive.isEmpty());
    // Starts at 8 so the header bytes stay intact and damage reaches past the magic.
    for (qsizetype at = 8; at < archive.size(); ++at) {
        for (const int change : {0x00, 0xFF, 0x01, 0x80}) {
            QByteArray damaged = archive;
            // Each byte is set to 0x00 and to 0xFF, then has its low bit and its high bit flipped.
            damaged[at] = char(change == 0x01 || change == 0x80 ? archive[at] ^ change : change);
            expectSameAsReader(damaged, "byte " + std::to_string(at) + " change " + std::to_string(change));
        }
    }
}
