// The projection shown by the view stays equal to the storage, whatever edits the
// model or the user make.
#include <gtest/gtest.h>

#include "TextViewFixture.h"
#include "platform/foundation/UndoManager.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTextDocument>

using namespace orvane::platform;
using orvane::test::projectionDifference;

namespace {

// All randomness comes from one seeded generator, so a failing step can be replayed. Three
// attachments and two paragraph styles are made once and reused by every edit.
class RandomEdits {
public:
    explicit RandomEdits(quint32 seed) : m_random(seed)
    {
        for (int i = 0; i < 3; ++i)
            m_attachments.push_back(orvane::test::imageAttachment(10 + 4 * i, 8 + 2 * i));
        ParagraphStyle centred;
        centred.alignment = TextAlignment::Center;
        centred.lineHeightMultiple = 1.5;
        m_styles.push_back(centred);
        ParagraphStyle indented;
        indented.headIndent = 20;
        indented.firstLineHeadIndent = 30;
        m_styles.push_back(indented);
    }

    // The result is in [0, n), or 0 when n is 0 or less. On an empty storage, range() therefore
    // yields {0, 0}.
    int below(int n) { return n <= 0 ? 0 : int(m_random.bounded(quint32(n))); }

    // The location is anywhere from 0 to the length inclusive. The range then runs at most to the
    // end. For example, length 5, location 3 and maxLength 12 allow a length from 0 to 2.
    Range range(uint64_t length, uint64_t maxLength = 12)
    {
        const uint64_t location = uint64_t(below(int(length) + 1));
        const uint64_t max = std::min<uint64_t>(maxLength, length - location);
        return Range{location, uint64_t(below(int(max) + 1))};
    }

    QString string()
    {
        // The pieces mix several kinds of line and paragraph break, a lone combining accent, a
        // surrogate pair and other non-ASCII text. Edits can therefore split breaks and clusters.
        static const QStringList pieces = {
            QStringLiteral("a"), QStringLiteral("word "), QStringLiteral("\n"), QStringLiteral("\r\n"),
            QStringLiteral("é"), QStringLiteral("\u0301"), QStringLiteral("😀"), QStringLiteral("\t"),
            QStringLiteral("ß∑"), QStringLiteral("\u2029"), QStringLiteral("\u2028"), QStringLiteral(" ")};
        QString s;
        const int n = below(5);
        for (int i = 0; i < n; ++i)
            s += pieces.at(below(int(pieces.size())));
        return s;
    }

    Attributes attributes()
    {
        Attributes a;
        if (below(2))
            a.insert(AttributeName::ForegroundColor, Color::rgb(below(2), 0, below(2)));
        if (below(3) == 0)
            a.insert(AttributeName::Font, FontDescriptor(QStringLiteral("DejaVu Sans"), 10 + below(3) * 4,
                                                         below(2) ? uint32_t(FontDescriptor::Bold) : 0u));
        if (below(4) == 0)
            a.insert(AttributeName::Underline, 1);
        if (below(4) == 0)
            a.insert(AttributeName::ParagraphStyle, m_styles[size_t(below(int(m_styles.size())))]);
        return a;
    }

    AttributedString attributedString()
    {
        // A quarter of the time this is a lone attachment with attributes. Otherwise it is text,
        // which a third of the time is followed by a plain attachment.
        if (below(4) == 0)
            return AttributedString::withAttachment(m_attachments[size_t(below(3))], attributes());
        AttributedString s(string(), attributes());
        if (below(3) == 0)
            s.append(AttributedString::withAttachment(m_attachments[size_t(below(3))]));
        return s;
    }

    /// One change made straight to the storage.
    void modelEdit(TextStorage &storage)
    {
        switch (below(5)) {
        case 0:
        case 1: storage.replaceCharacters(range(storage.length()), attributedString()); break;
        case 2: storage.replaceCharacters(range(storage.length()), string()); break;
        case 3: storage.addAttributes(attributes(), range(storage.length(), 40)); break;
        default: {
            // This batches three changes in one editing session. Each range is drawn against the
            // current length, because the previous change may have altered it.
            storage.beginEditing();
            storage.replaceCharacters(range(storage.length()), attributedString());
            storage.setAttributes(attributes(), range(storage.length(), 30));
            storage.replaceCharacters(range(storage.length()), attributedString());
            storage.endEditing();
        }
        }
    }

    /// One change made through the view as a user would.
    void viewEdit(TextView &view)
    {
        // Two thirds of edits start from a caret, and the rest from a selection of up to 10
        // characters.
        view.setSelectedRange(range(view.textStorage()->length(), below(3) ? 0 : 10));
        switch (below(8)) {
        case 0:
        // The first string() draw only decides whether to fall back to "x". The inserted text
        // comes from a second, independent draw.
        case 1: view.insertText(string().isEmpty() ? QStringLiteral("x") : string()); break;
        case 2: view.deleteBackward(); break;
        case 3: view.deleteForward(); break;
        case 4: view.deleteWordBackward(); break;
        case 5: view.deleteToEndOfParagraph(); break;
        case 6: {
            auto *data = new QMimeData;
            data->setText(string());
            QApplication::clipboard()->setMimeData(data);
            view.paste();
            break;
        }
        default: view.setTypingAttributes(attributes()); view.insertText(QStringLiteral("t"));
        }
    }

private:
    QRandomGenerator m_random;
    std::vector<std::shared_ptr<TextAttachment>> m_attachments;
    std::vector<ParagraphStyle> m_styles;
};

} // namespace

TEST(TextViewProjection, followsRandomModelAndViewEdits)
{
    TextStorage storage;
    UndoManager undo;
    TextView view;
    view.resize(500, 400);
    view.setTextStorage(&storage);
    view.setUndoManager(&undo);
    RandomEdits random(20261214);
    for (int i = 0; i < 300; ++i)
        storage.append(random.attributedString());
    int viewChanges = 0;
    QObject::connect(&view, &TextView::textDidChange, [&] { ++viewChanges; });
    uint64_t longest = 0;
    for (int step = 0; step < 4000; ++step) {
        if (random.below(2))
            random.modelEdit(storage);
        else
            random.viewEdit(view);
        longest = std::max(longest, storage.length());
        // Cutting the first 1500 characters keeps the storage under 3000. Each check walks every
        // character, so this bounds the cost per step.
        if (storage.length() > 3000)
            storage.deleteCharacters(Range{0, 1500});
        const QString difference = projectionDifference(view);
        ASSERT_TRUE(difference.isEmpty()) << "step " << step << ": " << difference.toStdString();
        // Events posted by the edits are processed during the run, not only at the end.
        if (step % 500 == 0)
            orvane::test::drainEvents();
    }
    // About half of the 4000 steps are view edits, so more than 1000 textDidChange signals shows
    // they took effect.
    EXPECT_GT(viewChanges, 1000); // the view's own edits really happened
    EXPECT_GT(longest, 500u);
    // Undoing everything the view recorded keeps the projection equal as well.
    orvane::test::drainEvents();
    // At most 50 undos are made, and each is followed by a full projection check.
    for (int i = 0; i < 50 && undo.canUndo(); ++i) {
        undo.undo();
        ASSERT_TRUE(projectionDifference(view).isEmpty()) << "undo " << i;
    }
}

TEST(TextViewProjection, showsAStorageWithTextAndNoneAfterwards)
{
    TextStorage storage;
    storage.append(AttributedString(QStringLiteral("one\ntwo\r\nthree"), {{AttributeName::Underline, 1}}));
    storage.append(AttributedString::withAttachment(orvane::test::imageAttachment()));
    TextView view;
    view.setTextStorage(&storage);
    EXPECT_TRUE(projectionDifference(view).isEmpty());
    EXPECT_EQ(view.document()->blockCount(), 4); // one block per break, \r\n being two
    view.setTextStorage(nullptr);
    // After the storage is detached, the document is empty; its one remaining character is the
    // final block separator. Inserting text then fails.
    EXPECT_EQ(view.document()->characterCount(), 1);
    EXPECT_FALSE(view.insertText(QStringLiteral("x")));
}

TEST(TextViewProjection, zoomScalesTheViewNotTheModel)
{
    TextStorage storage;
    const FontDescriptor font(QStringLiteral("DejaVu Sans"), 12);
    storage.append(AttributedString(QStringLiteral("zoomed"), {{AttributeName::Font, font}}));
    storage.append(AttributedString::withAttachment(orvane::test::imageAttachment(20, 10)));
    TextView view;
    view.resize(400, 300);
    view.setTextStorage(&storage);
    view.setSelectedRange(Range{1, 2});
    const QRectF before = view.rectForCharacterRange(Range{6, 1});
    const AttributedString model = storage.attributedString();
    // At 200% zoom, the 12-point font shows at 24 points in the document and the attachment shows
    // twice as wide. The storage, the selection and the projection check all stay unchanged.
    view.setZoom(200);
    EXPECT_EQ(view.zoom(), 200);
    EXPECT_TRUE(storage.attributedString() == model);
    EXPECT_EQ(storage.attributesAt(0).value(AttributeName::Font).font()->pointSize(), 12);
    QTextCursor cursor(view.document());
    cursor.setPosition(1);
    EXPECT_DOUBLE_EQ(cursor.charFormat().font().pointSizeF(), 24);
    EXPECT_NEAR(view.rectForCharacterRange(Range{6, 1}).width(), 2 * before.width(), 1.0);
    EXPECT_EQ(view.selectedRange(), (Range{1, 2}));
    EXPECT_TRUE(projectionDifference(view).isEmpty());
}
