/*
 * Tests the keyed-archive form of attributed text. Golden files pin the exact bytes written and
 * must decode back to the same runs and attributes, and a Python plistlib script reads the rich
 * archive independently. Run data is checked as base-128 numbers, and hand-built damaged archives
 * and random byte changes must give either nothing or a text, without crashing. Fake coders write
 * chosen keys under a real class name, so each damaged case alters a single thing. Decoded
 * attachments and lists are new objects, so comparisons go by content, except where sharing within
 * one archive is itself tested.
 */
#include <gtest/gtest.h>

#include "platform/foundation/AttributedStringCoding.h"
#include "platform/foundation/CodingRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/TextAttachment.h"
#include "platform/foundation/TextAttributeCoding.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <random>

using namespace orvane::platform;

namespace {

// A function-local static, so every call returns the same list object. richText puts it into two
// dictionaries, and the decode test checks that it comes back shared.
std::shared_ptr<TextList> sharedList()
{
    static const auto list = std::make_shared<TextList>(QStringLiteral("{decimal}."), 0, 1);
    return list;
}

// The same single attachment on every call. Its contents and file type are set so that a decoded
// copy can be compared by content.
std::shared_ptr<TextAttachment> sharedAttachment()
{
    static const std::shared_ptr<TextAttachment> attachment = [] {
        auto a = std::make_shared<TextAttachment>();
        a->setContents(QByteArray("\x89PNG", 4));
        a->setFileType(QStringLiteral("public.png"));
        return a;
    }();
    return attachment;
}

// Sets alignment, spacing, indents, line heights, tab interval, line break mode, direction, tab
// stops of three alignments and two lists, the second being the shared list. One paragraph style
// thus carries nested lists into the attributes archive.
ParagraphStyle fullParagraphStyle()
{
    ParagraphStyle p;
    p.alignment = TextAlignment::Justified;
    p.lineSpacing = 1.5;
    p.paragraphSpacing = 6;
    p.paragraphSpacingBefore = 3;
    p.headIndent = 36;
    p.tailIndent = -10;
    p.firstLineHeadIndent = 11;
    p.lineHeightMultiple = 1.5;
    p.minimumLineHeight = 10;
    p.maximumLineHeight = 40;
    p.defaultTabInterval = 24;
    p.lineBreakMode = 4;
    p.baseWritingDirection = WritingDirection::RightToLeft;
    p.setTabStops({{TextAlignment::Left, 11}, {TextAlignment::Right, 36}, {TextAlignment::Center, 72.25}});
    p.textLists = {std::make_shared<TextList>(QStringLiteral("{upper-roman})"), TextList::PrependEnclosingMarker, 4),
                   sharedList()};
    return p;
}

/// One value of every kind an attribute may hold.
Attributes everyValue()
{
    // A font with traits and a named face; colours in calibrated, device grey and device RGB
    // spaces; a link with a space and a query; data holding a zero byte; and a boolean, a string
    // and a size under custom keys.
    FontDescriptor font(QStringLiteral("Lucida Grande"), 13.5, FontDescriptor::Bold | FontDescriptor::Italic);
    font.setFace(QStringLiteral("Bold Italic"));
    Attributes a;
    a.insert(AttributeName::Font, font);
    a.insert(AttributeName::ForegroundColor, Color::rgb(1, 0.5, 0.25, 0.75));
    a.insert(AttributeName::BackgroundColor, Color::white(0.9, 1.0, Color::DeviceWhiteColorSpace));
    a.insert(AttributeName::StrokeColor, Color::rgb(0.1, 0.2, 0.3, 1.0, Color::DeviceRGBColorSpace));
    a.insert(AttributeName::ParagraphStyle, fullParagraphStyle());
    a.insert(AttributeName::Shadow, Shadow{QSizeF(1.0, -1.0), 2.5, Color::white(1.0, 0.66)});
    a.insert(AttributeName::Underline, int64_t(UnderlineStyleSingle));
    a.insert(AttributeName::Kern, 0.5);
    a.insert(AttributeName::Link, QUrl(QStringLiteral("https://example.org/a b?q=1")));
    a.insert(QStringLiteral("OVIsHighlightText"), true);
    a.insert(QStringLiteral("OVLabel"), QStringLiteral("label"));
    a.insert(QStringLiteral("OVBlob"), QByteArray("\x00\x01", 2));
    a.insert(QStringLiteral("OVSize"), QSizeF(28.5, 14));
    return a;
}

// Builds seven runs whose dictionaries repeat. The base dictionary is used twice, and both list
// items hold the one shared list, so the archive must reuse dictionary slots and objects.
AttributedString richText()
{
    const Attributes base{{AttributeName::Font, FontDescriptor(QStringLiteral("Helvetica"), 12)}};
    Attributes listItem = base;
    ParagraphStyle item;
    item.setTabStops({{TextAlignment::Left, 11}, {TextAlignment::Left, 36}});
    item.textLists = {sharedList()};
    listItem.insert(AttributeName::ParagraphStyle, item);
    Attributes red = base;
    red.insert(AttributeName::ForegroundColor, Color::rgb(1, 0, 0));

    // The emoji takes two UTF-16 units, so this run is 18 units long: 15 before the emoji, 2 for
    // it and 1 for the newline.
    AttributedString s(QStringLiteral("\t1.\tFirst item \U0001F600\n"), listItem);
    Attributes underlinedItem = listItem; // another dictionary holding the same list object
    underlinedItem.insert(AttributeName::Underline, int64_t(UnderlineStyleSingle));
    s.append(AttributedString(QStringLiteral("\t2.\tSecond\n"), underlinedItem));
    // Its length of 130 needs two base-128 bytes in the run data.
    s.append(AttributedString(QString(130, QChar(u'x')), base)); // a run longer than 127
    s.append(AttributedString(QStringLiteral("red"), red));
    s.append(AttributedString::withAttachment(sharedAttachment(), base));
    s.append(AttributedString(QStringLiteral("plain"), base)); // reuses the first plain dictionary
    s.append(AttributedString(QStringLiteral(" all"), everyValue()));
    return s;
}

// Pairs a file name under archives/text in the test data with the function that produces its
// expected bytes.
struct Golden {
    const char *file;
    std::function<QByteArray()> write;
};

const Golden goldens[] = {
    {"empty.bplist", [] { return AttributedStringCoding::archivedData(AttributedString()); }},
    {"plain.bplist", [] {
         return AttributedStringCoding::archivedData(
             AttributedString(QStringLiteral("Hello, world"),
                              {{AttributeName::Font, FontDescriptor(QStringLiteral("Helvetica"), 12)}}));
     }},
    {"rich.bplist", [] { return AttributedStringCoding::archivedData(richText(), true); }},
    {"attributes.bplist", [] { return KeyedArchiver::archivedData(TextAttributeCoding::toArchiveValue(everyValue())); }},
};

// Decoded attachments and text lists are new objects: compare them by content.
bool sameValue(const AttributeValue &a, const AttributeValue &b)
{
    // Attachments compare by identity, so a decoded one is matched by class name, contents and
    // file type. If b holds no attachment, the values differ.
    if (auto x = a.attachment()) {
        auto y = b.attachment();
        return y && x->className() == y->className() && x->contents() == y->contents()
            && x->fileType() == y->fileType();
    }
    // Lists also compare by identity, so they are matched field by field. They are then cleared
    // from copies, so that == checks the rest of the style.
    if (const ParagraphStyle *x = a.paragraphStyle()) {
        const ParagraphStyle *y = b.paragraphStyle();
        if (!y || x->textLists.size() != y->textLists.size())
            return false;
        ParagraphStyle xs = *x, ys = *y;
        for (size_t i = 0; i < xs.textLists.size(); ++i) {
            const TextList &l = *xs.textLists[i], &m = *ys.textLists[i];
            if (l.markerFormat() != m.markerFormat() || l.listOptions() != m.listOptions()
                || l.startingItemNumber() != m.startingItemNumber())
                return false;
        }
        xs.textLists.clear();
        ys.textLists.clear();
        return xs == ys;
    }
    // Any other kind of value compares with the value's own equality.
    return a == b;
}

void expectSameAttributes(const Attributes &a, const Attributes &b)
{
    // The keys must match exactly, and on failure the message prints both dictionaries in full.
    EXPECT_EQ(a.keys(), b.keys()) << describeAttributes(a).toStdString() << "\n" << describeAttributes(b).toStdString();
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        EXPECT_TRUE(sameValue(it.value(), b.value(it.key()))) << it.key().toStdString();
}

void expectSameText(const AttributedString &a, const AttributedString &b)
{
    // An ASSERT, since runs cannot be compared across different strings.
    ASSERT_EQ(a.string(), b.string());
    EXPECT_EQ(a.runCount(), b.runCount());
    // For each run of a, b's effective range at the run's start must be the same range, so run
    // boundaries must match as well as values.
    a.enumerateAttributes(Range{0, a.length()}, 0, [&](const Attributes &attributes, Range range, bool &) {
        Range other;
        expectSameAttributes(attributes, b.attributesAt(range.location, &other));
        EXPECT_EQ(range, other);
    });
}

/// A stand-in that writes an "NSAttributedString" entry with chosen contents.
class FakeText : public Coding {
public:
    std::function<void(KeyedArchiver &)> write;
    // The class name is that of real text, so the archive holds whatever write puts there under
    // that class. Decoding into a FakeText always fails.
    QString className() const override { return QStringLiteral("NSAttributedString"); }
    void encodeWithCoder(KeyedArchiver &coder) const override { write(coder); }
    bool initWithCoder(KeyedUnarchiver &) override { return false; }
};

/// A coder writing an arbitrary class name with chosen contents (for damaged values).
class FakeValue : public Coding {
public:
    // The class name recorded for the value, chosen per case, such as NSColor or OVUnknown.
    QString name;
    std::function<void(KeyedArchiver &)> write;
    QString className() const override { return name; }
    void encodeWithCoder(KeyedArchiver &coder) const override { write(coder); }
    bool initWithCoder(KeyedUnarchiver &) override { return false; }
};

QByteArray fakeArchive(std::function<void(KeyedArchiver &)> write)
{
    // The fake text becomes the archive's root object.
    auto fake = std::make_shared<FakeText>();
    fake->write = std::move(write);
    return KeyedArchiver::archivedData(ArchiveValue::fromObject(fake));
}

ArchiveValue fakeValue(const char *name, std::function<void(KeyedArchiver &)> write)
{
    auto fake = std::make_shared<FakeValue>();
    fake->name = QString::fromLatin1(name);
    fake->write = std::move(write);
    return ArchiveValue::fromObject(fake);
}

} // namespace

// The archive form is frozen: files written by earlier builds stay readable and the
// same text is always written as the same bytes.
TEST(AttributedStringCoding, goldenFiles)
{
    for (const Golden &golden : goldens) {
        SCOPED_TRACE(golden.file);
        const QString path = orvane::test::dataPath(QStringLiteral("archives/text/") + QString::fromLatin1(golden.file));
        const QByteArray data = golden.write();
        ASSERT_FALSE(data.isEmpty());
        // With ORVANE_UPDATE_GOLDEN set, the file is first rewritten with the new bytes, so the
        // comparison below then passes by construction.
        if (qEnvironmentVariableIsSet("ORVANE_UPDATE_GOLDEN")) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(data);
        }
        // The comparison is byte for byte, so any change in the written bytes fails here.
        EXPECT_EQ(data, orvane::test::readFile(path));
    }
}

TEST(AttributedStringCoding, goldenFilesDecodeToEqualText)
{
    auto read = [](const char *file) {
        return orvane::test::readFile(orvane::test::dataPath(QStringLiteral("archives/text/") + QString::fromLatin1(file)));
    };
    const auto empty = AttributedStringCoding::unarchive(read("empty.bplist"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());

    const auto plain = AttributedStringCoding::unarchive(read("plain.bplist"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, AttributedString(QStringLiteral("Hello, world"),
                                       {{AttributeName::Font, FontDescriptor(QStringLiteral("Helvetica"), 12)}}));

    const auto rich = AttributedStringCoding::unarchive(read("rich.bplist"));
    ASSERT_TRUE(rich);
    // Compared by content, because decoding makes new attachment and list objects.
    expectSameText(richText(), *rich);
    // The two list items share one list object, as they did when written.
    const auto first = rich->attributeAt(AttributeName::ParagraphStyle, 0).paragraphStyle();
    // Offset 20 lies in the second item, which begins at 18, right after the first item's 18
    // units.
    const auto second = rich->attributeAt(AttributeName::ParagraphStyle, 20).paragraphStyle();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->textLists.size(), 1u);
    // Pointer equality: both paragraph styles hold the same decoded list.
    EXPECT_EQ(first->textLists[0], second->textLists[0]);

    // The attributes file has the dictionary as its root, and it is read with only the attribute
    // value classes allowed.
    const ArchiveValue root = KeyedUnarchiver::unarchivedObjectOfClasses(TextAttributeCoding::attributeValueClasses(),
                                                                         read("attributes.bplist"));
    const auto values = TextAttributeCoding::attributesFromArchiveValue(root);
    ASSERT_TRUE(values);
    expectSameAttributes(everyValue(), *values);
}

// Another reader of the archive sees the platform's structure: the run data read with
// an independent variable-length integer decoder gives the runs of the text.
TEST(AttributedStringCoding, structureSeenByPlistlib)
{
    // The script follows $top.root to the text object and checks its class chain. It then decodes
    // NSAttributeInfo as base-128 numbers taken in pairs of length and dictionary index. Finally
    // it checks that the lengths add up to the UTF-16 length and that every index lies within the
    // attributes array.
    const QString script = QStringLiteral(
        "import plistlib,sys\n"
        "a=plistlib.load(open(sys.argv[1],'rb'))\n"
        "o=a['$objects']; r=o[a['$top']['root'].data]\n"
        "assert o[r['$class'].data]['$classes']==['NSMutableAttributedString','NSAttributedString','NSObject']\n"
        "s=o[r['NSString'].data]; info=o[r['NSAttributeInfo'].data]\n"
        "dicts=o[r['NSAttributes'].data]['NS.objects']\n"
        "def ints(b):\n"
        "  v=0;m=1\n"
        "  for x in b:\n"
        "    v+=(x&127)*m;m*=128\n"
        "    if x<128: yield v; v=0; m=1\n"
        "n=list(ints(info)); runs=list(zip(n[0::2],n[1::2]))\n"
        "assert sum(l for l,_ in runs)==len(s.encode('utf-16-le'))//2\n"
        "assert all(i<len(dicts) for _,i in runs)\n"
        "print(' '.join('%d:%d'%p for p in runs))\n");
    QProcess python;
    // Needs python3 on the path. If it cannot start, or runs past 30 seconds, the wait returns
    // false and the test fails.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), script, orvane::test::dataPath(QStringLiteral("archives/text/rich.bplist"))});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // item 1 (with the astral character), item 2, the long plain run, red, the tag,
    // plain again (slot 2, shared with the long run), then every value.
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("18:0 11:1 130:2 3:3 1:4 5:2 4:5"));
}

TEST(AttributedStringCoding, runInfoIsLittleEndianBase128)
{
    // Each number is written seven bits at a time, lowest first, with the high bit set on every
    // byte but that number's last; a run is its length, then its slot. For example, 128 gives 0x80
    // then 0x01, and slot 16384 takes three bytes.
    struct Row { uint64_t length, slot; QByteArray bytes; };
    const Row rows[] = {
        {0, 0, QByteArray("\x00\x00", 2)},
        {127, 1, QByteArray("\x7f\x01")},
        {128, 2, QByteArray("\x80\x01\x02")},
        {300, 16384, QByteArray("\xac\x02\x80\x80\x01")},
        {~0ull, 5, QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01\x05")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.length);
        EXPECT_EQ(AttributedStringCoding::encodeRunInfo({{row.length, row.slot}}), row.bytes);
        const auto back = AttributedStringCoding::decodeRunInfo(row.bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, (std::vector<std::pair<uint64_t, uint64_t>>{{row.length, row.slot}}));
    }
    // Three rejected inputs: a second number that ends on a byte with the high bit set; a length
    // with no slot; and a tenth byte of 2 where the largest 64-bit value ends in 1, so the number
    // overflows.
    EXPECT_FALSE(AttributedStringCoding::decodeRunInfo(QByteArray("\x05\x80")));
    EXPECT_FALSE(AttributedStringCoding::decodeRunInfo(QByteArray("\x05")));
    EXPECT_FALSE(AttributedStringCoding::decodeRunInfo(QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x02\x00")));
}

TEST(AttributedStringCoding, damagedTextGivesNoObject)
{
    // info encodes runs, dicts builds n dictionaries that map k to their index, and text writes a
    // four-character string with them. Each row varies one of these three.
    auto info = [](std::vector<std::pair<uint64_t, uint64_t>> runs) { return AttributedStringCoding::encodeRunInfo(runs); };
    auto dicts = [](int n) {
        ArchiveValue::Array array;
        for (int i = 0; i < n; ++i)
            array.append(ArchiveValue::fromDictionary({{QStringLiteral("k"), ArchiveValue::fromInteger(i)}}));
        return ArchiveValue::fromArray(array);
    };
    auto text = [&](QByteArray runInfo, int dictionaries = 2, const char *string = "abcd") {
        return [=](KeyedArchiver &c) {
            c.encodeString(QString::fromLatin1(string), QStringLiteral("NSString"));
            c.encodeObject(dicts(dictionaries), QStringLiteral("NSAttributes"));
            c.encodeData(runInfo, QStringLiteral("NSAttributeInfo"));
        };
    };
    // Writes a two-character string and one dictionary holding only the value under test, with no
    // run data. The dropped-attachment case below shows that such a dictionary alone decodes, so
    // the row fails through that value.
    auto withValue = [](ArchiveValue value) {
        return [=](KeyedArchiver &c) {
            c.encodeString(QStringLiteral("ab"), QStringLiteral("NSString"));
            c.encodeObject(ArchiveValue::fromDictionary({{QStringLiteral("v"), value}}), QStringLiteral("NSAttributes"));
        };
    };
    struct Row { const char *name; std::function<void(KeyedArchiver &)> write; };
    // The run cases use 4 characters and 2 dictionaries. Runs of 3 and 2 go past the end; a single
    // 3 stops short; index 2 has no dictionary; and the last byte, 0x82, has its high bit set with
    // nothing after it.
    const Row rows[] = {
        {"robustness: runs longer than the text", text(info({{3, 0}, {2, 1}}))},
        {"robustness: runs shorter than the text", text(info({{3, 0}}))},
        {"robustness: a dictionary index out of range", text(info({{2, 0}, {2, 2}}))},
        {"robustness: run data ending inside a number", text(QByteArray("\x02\x00\x82", 3))},
        {"robustness: run data without a dictionary array", [](KeyedArchiver &c) {
             c.encodeString(QStringLiteral("ab"), QStringLiteral("NSString"));
             c.encodeData(QByteArray("\x02\x00", 2), QStringLiteral("NSAttributeInfo"));
         }},
        {"robustness: no string", [](KeyedArchiver &c) { c.encodeInteger(1, QStringLiteral("NSString")); }},
        {"robustness: a value of an unknown class", withValue(fakeValue("OVUnknown", [](KeyedArchiver &) {}))},
        {"robustness: a colour that is not a number", withValue(fakeValue("NSColor", [](KeyedArchiver &c) {
             c.encodeInteger(1, QStringLiteral("NSColorSpace"));
             c.encodeData(QByteArray("nan 0 0\0", 8), QStringLiteral("NSRGB"));
         }))},
        {"robustness: a colour space we do not know", withValue(fakeValue("NSColor", [](KeyedArchiver &c) {
             c.encodeInteger(9, QStringLiteral("NSColorSpace"));
         }))},
        {"robustness: an absurd font size", withValue(fakeValue("NSFont", [](KeyedArchiver &c) {
             c.encodeString(QStringLiteral("Helvetica"), QStringLiteral("NSName"));
             c.encodeDouble(1e12, QStringLiteral("NSSize"));
         }))},
        {"robustness: a size value that is a point", withValue(fakeValue("NSValue", [](KeyedArchiver &c) {
             c.encodeInteger(1, QStringLiteral("NS.special"));
             c.encodeString(QStringLiteral("{1, 2}"), QStringLiteral("NS.sizeval"));
         }))},
        {"robustness: tab stops that are not tabs", withValue(fakeValue("NSParagraphStyle", [](KeyedArchiver &c) {
             c.encodeObject(ArchiveValue::fromArray({ArchiveValue::fromInteger(3)}), QStringLiteral("NSTabStops"));
         }))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row must give no text at all, not even a partial one.
        EXPECT_FALSE(AttributedStringCoding::unarchive(fakeArchive(row.write)));
    }

    // The characters may come as a mutable string object.
    const auto mutableString = AttributedStringCoding::unarchive(fakeArchive([](KeyedArchiver &c) {
        c.encodeObject(ArchiveValue::fromString(QStringLiteral("abc"), QStringLiteral("NSMutableString")),
                       QStringLiteral("NSString"));
    }));
    ASSERT_TRUE(mutableString);
    EXPECT_EQ(*mutableString, AttributedString(QStringLiteral("abc")));

    // Well-formed run data after the last run is ignored, as the platform does.
    const auto extra = AttributedStringCoding::unarchive(fakeArchive(text(info({{2, 0}, {2, 1}, {7, 0}}))));
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->attributeAt(QStringLiteral("k"), 3).toInt(), 1);
    // An attachment attribute that holds no attachment is dropped, the text kept.
    const auto dropped = AttributedStringCoding::unarchive(fakeArchive([](KeyedArchiver &c) {
        c.encodeString(QStringLiteral("\uFFFC"), QStringLiteral("NSString"));
        c.encodeObject(ArchiveValue::fromDictionary({{AttributeName::Attachment, ArchiveValue::fromString("x")}}),
                       QStringLiteral("NSAttributes"));
    }));
    ASSERT_TRUE(dropped);
    // The attributes at 0 are empty because the bad attachment was the only key.
    EXPECT_TRUE(dropped->attributesAt(0).isEmpty());
}

TEST(AttributedStringCoding, damagedArchivesNeverCrash)
{
    // Every case starts from the rich golden file.
    const QByteArray golden = orvane::test::readFile(orvane::test::dataPath(QStringLiteral("archives/text/rich.bplist")));
    ASSERT_FALSE(golden.isEmpty());
    // A fixed seed makes the 2000 damaged inputs the same on every run, so any crash reproduces.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        QByteArray damaged = golden;
        // One to three random bytes get random values. Every tenth input is also cut to a random
        // length, possibly zero.
        const int flips = 1 + int(rng() % 3);
        for (int f = 0; f < flips; ++f)
            damaged[qsizetype(rng() % uint32_t(damaged.size()))] = char(rng());
        if (i % 10 == 0)
            damaged.truncate(qsizetype(rng() % uint32_t(damaged.size())));
        // The result is ignored: the test passes as long as decoding does not crash.
        AttributedStringCoding::unarchive(damaged); // a text or nothing
    }
}

TEST(AttributedStringCoding, attachmentsAreSharedWithinAnArchive)
{
    auto tag = std::make_shared<TextAttachment>();
    // The same attachment object sits at offset 0 and again at offset 10, after the 9 characters
    // of the middle text.
    AttributedString s = AttributedString::withAttachment(tag);
    s.append(AttributedString(QStringLiteral("and again")));
    s.append(AttributedString::withAttachment(tag));
    const auto back = AttributedStringCoding::unarchive(AttributedStringCoding::archivedData(s));
    ASSERT_TRUE(back);
    const auto first = back->attributeAt(AttributeName::Attachment, 0).attachment();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, back->attributeAt(AttributeName::Attachment, 10).attachment());
    // Decoding builds a new object rather than returning the original, yet both offsets share that
    // one new object.
    EXPECT_NE(first, tag);
    // Decoding with no attachment class given produces the platform's plain attachment class name.
    EXPECT_EQ(first->className(), QStringLiteral("NSTextAttachment"));
}
