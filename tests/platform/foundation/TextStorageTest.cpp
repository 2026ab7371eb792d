/*
 * Tests how TextStorage reports edits to its observers. Outside a batch, each successful change is
 * reported at once as an Edit: its kind, its range in the text after the change, and its change in
 * length. Nested beginEditing/endEditing batches hold reports until the outermost end, then send
 * one Edit covering the union of the touched text with the summed length change. Further cases
 * cover whole replacement, observers that act during a report, attachment attributes, and a
 * randomized bound check.
 */
#include <gtest/gtest.h>

#include "platform/foundation/TextAttachment.h"
#include "platform/foundation/TextStorage.h"

#include <random>

using namespace orvane::platform;

namespace {

// Keeps every reported Edit in arrival order; the observer lambda captures this.
struct Recorder {
    std::vector<TextStorage::Edit> edits;
    TextStorage::ObserverId id = 0;
    explicit Recorder(TextStorage &storage)
    {
        id = storage.addObserver([this](TextStorage &, const TextStorage::Edit &e) { edits.push_back(e); });
    }
};

using Edit = TextStorage::Edit;
constexpr unsigned Chars = TextStorage::EditedCharacters;
constexpr unsigned Attrs = TextStorage::EditedAttributes;

} // namespace

TEST(TextStorage, eachEditOutsideABatchIsReportedAtOnce)
{
    TextStorage storage;
    Recorder recorder(storage);
    ASSERT_TRUE(storage.replaceCharacters(Range{0, 0}, QStringLiteral("hello")));
    ASSERT_TRUE(storage.replaceCharacters(Range{1, 3}, QString()));
    ASSERT_TRUE(storage.addAttribute(QStringLiteral("k"), 1, Range{0, 2}));
    // "ho" has length 2, so {3,1} runs past the end and is refused without a report.
    EXPECT_FALSE(storage.replaceCharacters(Range{3, 1}, QStringLiteral("x"))) << "outside the text";
    // Deleting three characters at 1 leaves an empty range {1,0} and a change of -3.
    EXPECT_EQ(recorder.edits, (std::vector<Edit>{{Chars, {0, 5}, 5}, {Chars, {1, 0}, -3}, {Attrs, {0, 2}, 0}}));
    EXPECT_EQ(storage.string(), QStringLiteral("ho"));
}

TEST(TextStorage, nestedBatchesGiveOneReportWithTheUnionAndTheSummedChange)
{
    struct Row { const char *name; std::function<void(TextStorage &)> edits; Edit expected; };
    const Row rows[] = {
        {"nominal: two insertions far apart", [](TextStorage &s) {
             // "01XX23456789" then "01XX234567Y89": the edits at [2,4) and [10,11) join as [2,11),
             // which is {2,9}, with +3.
             s.replaceCharacters(Range{2, 0}, QStringLiteral("XX"));
             s.replaceCharacters(Range{10, 0}, QStringLiteral("Y"));
         }, {Chars, {2, 9}, 3}},
        {"nominal: a later edit before the first moves it", [](TextStorage &s) {
             // ZZZ at [8,11) gives +2. Deleting two characters at the front gives -2 and moves
             // that edit to [6,9), so the union is {0,9} with a net change of 0.
             s.replaceCharacters(Range{8, 1}, QStringLiteral("ZZZ"));
             s.replaceCharacters(Range{0, 2}, QString());
             s.setAttributes({}, Range{1, 1});
         }, {Chars | Attrs, {0, 9}, 0}},
        {"edge: an edit inside the first one", [](TextStorage &s) {
             // The deletion removes "bc" from the inserted "abcd", so the first edit shrinks to
             // {3,2} with +2.
             s.replaceCharacters(Range{3, 0}, QStringLiteral("abcd"));
             s.replaceCharacters(Range{4, 2}, QString());
         }, {Chars, {3, 2}, 2}},
        {"edge: a deletion that swallows the first edit", [](TextStorage &s) {
             // Deleting [2,8) takes the inserted "ab" too: +2 and -6 give {2,0} with -4.
             s.replaceCharacters(Range{4, 0}, QStringLiteral("ab"));
             s.deleteCharacters(Range{2, 6});
         }, {Chars, {2, 0}, -4}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TextStorage storage;
        storage.replaceCharacters(Range{0, 0}, QStringLiteral("0123456789"));
        Recorder recorder(storage);
        // Only the outer endEditing, back at depth zero, sends the report.
        storage.beginEditing();
        storage.beginEditing();
        row.edits(storage);
        storage.endEditing();
        EXPECT_TRUE(recorder.edits.empty()) << "the inner end reports nothing";
        storage.endEditing();
        ASSERT_EQ(recorder.edits.size(), 1u);
        EXPECT_EQ(recorder.edits[0], row.expected);
    }
}

TEST(TextStorage, wholeReplacementIsOneReport)
{
    TextStorage storage;
    storage.replaceCharacters(Range{0, 0}, QStringLiteral("old text"));
    Recorder recorder(storage);
    storage.setAttributedString(AttributedString(QStringLiteral("new")));
    // Eight characters become three at {0,3}, with -5; both kinds are reported.
    EXPECT_EQ(recorder.edits, (std::vector<Edit>{{Chars | Attrs, {0, 3}, -5}}));
    storage.endEditing(); // unmatched: logged and ignored
    EXPECT_EQ(storage.editingDepth(), 0);
}

TEST(TextStorage, observersMayRemoveThemselvesAndEditDuringAReport)
{
    TextStorage storage;
    std::vector<std::string> calls;
    // The lambda captures first by reference, and addObserver returns before any report reads it.
    TextStorage::ObserverId first = 0;
    first = storage.addObserver([&](TextStorage &s, const Edit &) {
        calls.push_back("first");
        s.removeObserver(first);
    });
    TextStorage::ObserverId second = storage.addObserver([&](TextStorage &s, const Edit &e) {
        calls.push_back("second " + std::to_string(e.changeInLength));
        if (e.changeInLength == 1)
            s.replaceCharacters(Range{0, 0}, QStringLiteral("ab")); // reported after this report
    });
    storage.replaceCharacters(Range{0, 0}, QStringLiteral("x"));
    // The insertion made during the report is reported after it. By then only second is left, and
    // it ignores +2, so nothing loops.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second 1", "second 2"}));
    EXPECT_EQ(storage.string(), QStringLiteral("abx"));
    storage.removeObserver(second);
    storage.replaceCharacters(Range{0, 0}, QStringLiteral("y"));
    EXPECT_EQ(calls.size(), 3u);
}

TEST(TextStorage, typedTextAfterATagDoesNotBecomeATag)
{
    TextStorage storage;
    storage.append(AttributedString::withAttachment(std::make_shared<TextAttachment>()));
    Recorder recorder(storage);
    storage.replaceCharacters(Range{1, 0}, QStringLiteral("ab"));
    EXPECT_TRUE(storage.attributedString().attributeAt(AttributeName::Attachment, 1).isNull());
    EXPECT_FALSE(storage.attributedString().attributeAt(AttributeName::Attachment, 0).isNull());
    // The report marks attributes as edited along with characters, which matches the attachment
    // staying off the two new characters.
    EXPECT_EQ(recorder.edits, (std::vector<Edit>{{Chars | Attrs, {1, 2}, 2}}));
}

// Whatever edits a batch holds, its report covers every changed character: the text
// before the range and after it is the same as before the batch.
TEST(TextStorage, batchReportsCoverEveryChange)
{
    // A fixed seed makes the 500 batches the same on every run.
    std::mt19937 rng(99);
    // Returns a value from 0 to n, both included.
    auto pick = [&](uint64_t n) { return uint64_t(std::uniform_int_distribution<uint64_t>(0, n)(rng)); };
    TextStorage storage;
    storage.replaceCharacters(Range{0, 0}, QStringLiteral("The quick brown fox jumps over the lazy dog."));
    Recorder recorder(storage);
    for (int batch = 0; batch < 500; ++batch) {
        const QString before = storage.string();
        storage.beginEditing();
        const int edits = 1 + int(pick(4));
        for (int i = 0; i < edits; ++i) {
            const uint64_t at = pick(storage.length());
            // The length is capped by the text left after at, so each range stays inside the text.
            const Range r{at, pick(std::min<uint64_t>(storage.length() - at, 5))};
            if (pick(3) == 0)
                storage.addAttribute(QStringLiteral("k"), int(pick(2)), r);
            else
                storage.replaceCharacters(r, QString(int(pick(4)), QChar(u'a' + int(pick(25)))));
        }
        storage.endEditing();
        ASSERT_EQ(recorder.edits.size(), size_t(batch + 1));
        const Edit e = recorder.edits.back();
        const QString after = storage.string();
        ASSERT_EQ(e.changeInLength, int64_t(after.size()) - int64_t(before.size()));
        ASSERT_LE(e.range.end(), uint64_t(after.size()));
        // The number of characters after the reported range in the new text; those characters and
        // the prefix before the range must match the text before the batch.
        const qsizetype tail = after.size() - qsizetype(e.range.end());
        ASSERT_EQ(before.left(qsizetype(e.range.location)), after.left(qsizetype(e.range.location))) << batch;
        ASSERT_EQ(before.right(tail), after.right(tail)) << batch;
    }
}
