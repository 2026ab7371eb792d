// The window's formatting commands: each change of the bar reaches the selected
// text (one undo step) or the typing attributes, and the bar shows the result.
#include "FormattingTestSupport.h"

#include "platform/foundation/UndoManager.h"
#include "window/TextEditToolbarColorWell.h"
#include "window/TextEditToolbarSegmentedControl.h"
#include "window/TextEditingViewController.h"

#include <QComboBox>

namespace orvane::test {
namespace {

using platform::AttributedString;
using platform::Attributes;
using platform::Color;
using platform::FontDescriptor;
using platform::ParagraphStyle;
using platform::Range;
namespace AttributeName = platform::AttributeName;

// Wraps one font in an attribute set that holds only the Font attribute; most test texts here are
// built on it.
Attributes fontAttributes(const FontDescriptor &f) { return {{AttributeName::Font, f}}; }

// Returns the font at one index, or a default FontDescriptor where that index has no font, so the
// checks can read traits, face and size without testing for absence first.
FontDescriptor fontAt(const AttributedString &text, uint64_t index)
{
    return text.attributeAt(AttributeName::Font, index).font().value_or(FontDescriptor());
}

// The fixture object is built anew for each test, so each test gets a fresh editor. commands() is
// the formatting controller that receives the bar's delegate calls, and bar() is the toolbar it
// keeps up to date.
class FormattingCommandsTest : public FormattingTest {
protected:
    FormattingEditor editor;
    WindowFormattingController &commands() { return *editor.controller; }
    TextEditingViewController &bar() { return editor.bar(); }
};

TEST_F(FormattingCommandsTest, BoldOverASelectionIsOneNamedUndoStep)
{
    // "plain " takes indexes 0–5 at 12 points; "italic" takes 6–11 at 18 points in italic.
    AttributedString text(QStringLiteral("plain "), fontAttributes(font(QStringLiteral("Alpha Sans"), 12)));
    text.append(AttributedString(QStringLiteral("italic"),
                                 fontAttributes(font(QStringLiteral("Alpha Sans"), 18, FontDescriptor::Italic))));
    editor.setText(text);
    const AttributedString before = editor.text();
    // Range{2, 8} covers indexes 2–9: it starts inside the plain run and stops two characters
    // before the end of the italic one.
    editor.view.setSelectedRange(Range{2, 8});

    // Bold is added to each run on its own terms. The plain part gets the Bold face, and the
    // italic part gets Bold Italic at its own 18 points. Indexes 0 and 11, outside the selection,
    // keep their fonts.
    commands().textEditingViewControllerDidChangeFontTraits(bar(), FontCatalog::BoldTrait);
    EXPECT_EQ(fontAt(editor.text(), 0).traits(), 0u);
    EXPECT_EQ(fontAt(editor.text(), 2).face(), QStringLiteral("Bold"));
    EXPECT_EQ(fontAt(editor.text(), 7).face(), QStringLiteral("Bold Italic"));
    EXPECT_EQ(fontAt(editor.text(), 7).pointSize(), 18.0);
    EXPECT_EQ(fontAt(editor.text(), 11).traits(), uint32_t(FontDescriptor::Italic));
    // The bar follows: sizes differ, bold is uniform, italic is not.
    EXPECT_TRUE(bar().fontSizeComboBox()->currentText().isEmpty());
    // Only the bold bit is reported. Bold now holds across the whole selection, but italic holds
    // at 7 and not at 2, so the mixed bit is left out.
    EXPECT_EQ(bar().lastSetTraits(), 0x2u);

    // The whole change is a single undo step named "Set Font". Undoing it restores the text
    // exactly and leaves nothing more to undo.
    platform::UndoManager *undo = editor.document->undoManager();
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Set Font"));
    undo->undo();
    EXPECT_EQ(editor.text(), before);
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(FormattingCommandsTest, AtACaretOnlyTheTypingAttributesChange)
{
    editor.setText(AttributedString(QStringLiteral("text"), fontAttributes(font(QStringLiteral("Alpha Sans"), 12))));
    // Range{2, 0} is a caret inside "text", so size, underline and colour can only go to the
    // typing attributes.
    editor.view.setSelectedRange(Range{2, 0});
    const AttributedString before = editor.text();
    commands().textEditingViewControllerDidChangeFontSize(bar(), 30);
    commands().textEditingViewControllerDidChangeUnderlineStyle(bar(), true);
    commands().textEditingViewControllerDidChangeFontColor(bar(), Color::rgb(1, 0, 0));
    // The stored text is untouched and, as the last check shows, no undo step is recorded.
    EXPECT_EQ(editor.text(), before);
    const Attributes typing = editor.view.typingAttributes();
    EXPECT_EQ(typing.value(AttributeName::Font).font()->pointSize(), 30.0);
    EXPECT_EQ(typing.value(AttributeName::Underline).toInt(), 1);
    EXPECT_EQ(*typing.value(AttributeName::ForegroundColor).color(), Color::rgb(1, 0, 0));
    // The size box follows the typing font, not the 12-point text around the caret.
    EXPECT_EQ(bar().fontSizeComboBox()->currentText(), QStringLiteral("30"));
    EXPECT_FALSE(editor.document->undoManager()->canUndo());
}

TEST_F(FormattingCommandsTest, ASizeOfZeroChangesNothingAndShowsTheRealSizeAgain)
{
    editor.setText(AttributedString(QStringLiteral("text"), fontAttributes(font(QStringLiteral("Alpha Sans"), 14))));
    editor.view.setSelectedRange(Range{0, 4});
    // Text that is not a number is put into the size box, and the action is then fired by hand.
    // The selection must keep its 14 points, the box must show 14 again, and no undo step may be
    // made.
    bar().fontSizeComboBox()->setEditText(QStringLiteral("abc"));
    bar().fontSizeChangedAction();
    EXPECT_EQ(fontAt(editor.text(), 0).pointSize(), 14.0);
    EXPECT_EQ(bar().fontSizeComboBox()->currentText(), QStringLiteral("14"));
    EXPECT_FALSE(editor.document->undoManager()->canUndo());
}

TEST_F(FormattingCommandsTest, SharedBlackAndClearRemoveTheirAttributes)
{
    // Both colours are set, so each case can show whether its own attribute was removed, replaced
    // or left alone.
    const Attributes coloured = {{AttributeName::ForegroundColor, Color::rgb(0, 0, 1)},
                                 {AttributeName::BackgroundColor, Color::rgb(1, 1, 0)}};
    struct Case {
        const char *name;
        // nullopt means no colour at all, which is a different case from a clear colour.
        std::optional<Color> color;
        bool background;
        bool stored; // the attribute holds the colour afterwards
    };
    // Foreground: the shared black removes the attribute, black built from components is stored,
    // and no colour leaves the blue in place. Background: a clear colour and no colour both remove
    // the attribute, while red is stored.
    const Case cases[] = {{"shared black", Color::sharedBlack(), false, false},
                          {"black from components", Color::rgb(0, 0, 0), false, true},
                          {"no colour keeps the text colour", std::nullopt, false, true},
                          {"clear background", Color::clear(), true, false},
                          {"no background", std::nullopt, true, false},
                          {"red background", Color::rgb(1, 0, 0), true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from freshly coloured text, so no case depends on an earlier one.
        editor.setText(AttributedString(QStringLiteral("word"), coloured));
        editor.view.setSelectedRange(Range{0, 4});
        if (c.background)
            commands().textEditingViewControllerDidChangeFontBackgroundColor(bar(), c.color);
        else
            commands().textEditingViewControllerDidChangeFontColor(bar(), c.color);
        const QString name = c.background ? AttributeName::BackgroundColor : AttributeName::ForegroundColor;
        // Index 1 lies inside the four selected characters.
        const platform::AttributeValue value = editor.text().attributeAt(name, 1);
        EXPECT_EQ(!value.isNull(), c.stored);
        // In the no-colour foreground case only presence is checked, since there is no colour to
        // compare against.
        if (c.stored && c.color)
            EXPECT_EQ(*value.color(), *c.color);
    }
}

TEST_F(FormattingCommandsTest, SpacingSetsTheMultipleAndZeroesEverySpacing)
{
    ParagraphStyle spaced;
    spaced.lineSpacing = 4;
    spaced.paragraphSpacing = 6;
    spaced.paragraphSpacingBefore = 3;
    spaced.minimumLineHeight = 10;
    spaced.maximumLineHeight = 40;
    spaced.alignment = platform::TextAlignment::Center;
    // The menu value "1.0" is expected to set a line height multiple of 0, while "1.5" and "2.0"
    // map to their own numbers.
    const std::pair<const char *, double> cases[] = {{"1.0", 0.0}, {"1.5", 1.5}, {"2.0", 2.0}};
    for (const auto &[spacing, multiple] : cases) {
        // Text is "one\ntwo\nthree": the first paragraph spans 0–3, the second 4–7, and the third
        // starts at 8.
        editor.setText(paragraphs({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")},
                                  {{AttributeName::ParagraphStyle, spaced}}));
        // The middle of the first two paragraphs changes both, terminators included.
        editor.view.setSelectedRange(Range{1, 4});
        commands().textEditingViewControllerDidChangeSpacing(bar(), QString::fromLatin1(spacing));
        // Indexes 3 and 7 are the two newlines, checked so that each terminator carries the same
        // new style as its paragraph.
        for (uint64_t index : {0ull, 3ull, 4ull, 7ull}) {
            const ParagraphStyle style = *editor.text().attributeAt(AttributeName::ParagraphStyle, index).paragraphStyle();
            EXPECT_EQ(style.lineHeightMultiple, multiple) << spacing << " at " << index;
            // The five spacing values must add up to zero after the change, whatever they were
            // before.
            EXPECT_EQ(style.lineSpacing + style.paragraphSpacing + style.paragraphSpacingBefore
                          + style.minimumLineHeight + style.maximumLineHeight, 0.0);
            // Alignment is not a spacing value, so it stays centred.
            EXPECT_EQ(style.alignment, platform::TextAlignment::Center);
        }
        // The third paragraph lies outside the selection and keeps its whole original style.
        EXPECT_EQ(*editor.text().attributeAt(AttributeName::ParagraphStyle, 8).paragraphStyle(), spaced);
    }
}

TEST_F(FormattingCommandsTest, AlignmentAtACaretChangesItsWholeParagraphOrOnlyTheTyping)
{
    // Text is "one\ntwo\n", length 8: "two" with its newline spans 4–7, and the empty last
    // paragraph sits at 8.
    editor.setText(paragraphs({QStringLiteral("one"), QStringLiteral("two"), QString()}));
    editor.view.setSelectedRange(Range{5, 0});
    // The caret at 5 is inside "two". Controller value 2 is expected to centre the paragraph while
    // the bar selects segment 1, so the controller's values and the bar's segment indexes are
    // numbered differently.
    commands().textEditingViewControllerDidChangeAlignment(bar(), 2);
    const Range range{0, 0};
    // effective starts as an empty range, and attributeAt fills it with the run that holds the
    // style at index 4.
    Range effective = range;
    const ParagraphStyle centred =
        *editor.text().attributeAt(AttributeName::ParagraphStyle, 4, &effective).paragraphStyle();
    EXPECT_EQ(centred.alignment, platform::TextAlignment::Center);
    // {4, 4} is exactly the second paragraph with its newline, so the whole paragraph was centred
    // and nothing beyond it.
    EXPECT_EQ(effective, (Range{4, 4}));
    // The first paragraph had no style before and still has none.
    EXPECT_TRUE(editor.text().attributeAt(AttributeName::ParagraphStyle, 0).isNull());
    EXPECT_EQ(bar().alignmentSegmentedControl()->selectedSegment(), 1);

    // In the empty last paragraph only the typing attributes change.
    const AttributedString before = editor.text();
    // Index 8 is the end of the text: an empty paragraph with no characters to restyle.
    editor.view.setSelectedRange(Range{8, 0});
    // The check below expects value 1 to mean right alignment.
    commands().textEditingViewControllerDidChangeAlignment(bar(), 1);
    EXPECT_EQ(editor.text(), before);
    EXPECT_EQ(editor.view.typingAttributes().value(AttributeName::ParagraphStyle).paragraphStyle()->alignment,
              platform::TextAlignment::Right);
}

TEST_F(FormattingCommandsTest, ARefusedChangeLeavesTextAndTypingAlone)
{
    editor.setText(AttributedString(QStringLiteral("word"), fontAttributes(font(QStringLiteral("Alpha Sans"), 12))));
    editor.view.setSelectedRange(Range{0, 4});
    // A view that cannot be edited must refuse every command; a trait, an alignment and a list
    // marker format are all tried.
    editor.view.setEditable(false);
    const AttributedString before = editor.text();
    // The typing attributes are captured as well, because a refused command must not fall back to
    // changing them the way a command at a caret does.
    const Attributes typing = editor.view.typingAttributes();
    commands().textEditingViewControllerDidChangeFontTraits(bar(), FontCatalog::BoldTrait);
    commands().textEditingViewControllerDidChangeAlignment(bar(), 3);
    commands().textEditingViewControllerDidChangeListMarkerFormat(bar(), QStringLiteral("{disc}"));
    EXPECT_EQ(editor.text(), before);
    EXPECT_EQ(editor.view.typingAttributes(), typing);
}

TEST_F(FormattingCommandsTest, AFamilyWithoutAFittingFaceLeavesThoseRunsAsTheyWere)
{
    // "bold " spans 0–4 in Alpha Sans Bold and "italic" spans 5–10 in Alpha Sans Italic. Beta
    // Serif has only Regular and Bold faces in the fake catalogue.
    AttributedString text(QStringLiteral("bold "), fontAttributes(font(QStringLiteral("Alpha Sans"), 12, FontDescriptor::Bold)));
    text.append(AttributedString(QStringLiteral("italic"),
                                 fontAttributes(font(QStringLiteral("Alpha Sans"), 12, FontDescriptor::Italic))));
    editor.setText(text);
    editor.view.setSelectedRange(Range{0, text.length()});
    // The bold run finds a bold face in Beta Serif and moves to it. The italic run has no italic
    // face to go to, so it stays in Alpha Sans.
    commands().textEditingViewControllerDidChangeFontFamily(bar(), QStringLiteral("Beta Serif"));
    EXPECT_EQ(fontAt(editor.text(), 0).family(), QStringLiteral("Beta Serif"));
    EXPECT_TRUE(fontAt(editor.text(), 0).isBold());
    EXPECT_EQ(fontAt(editor.text(), 6).family(), QStringLiteral("Alpha Sans"));
    // The bar shows the mixed families.
    EXPECT_EQ(bar().fontFamilyPopupButton()->currentIndex(), -1);
}

TEST_F(FormattingCommandsTest, AFamilyThatIsNotInstalledIsShownAsTheDefaultAndKeptInTheText)
{
    // Missing Face is not a family in the fake catalogue.
    editor.setText(AttributedString(QStringLiteral("word"), fontAttributes(font(QStringLiteral("Missing Face"), 12))));
    editor.view.setSelectedRange(Range{1, 0});
    // At a caret, the bar shows the catalogue's default family and still enables the first traits
    // segment.
    EXPECT_EQ(bar().fontFamilyPopupButton()->currentText(), QStringLiteral("Alpha Sans"));
    EXPECT_TRUE(bar().fontTraitsSegmentedControl()->isEnabledForSegment(0));

    editor.view.setSelectedRange(Range{0, 4});
    // Bold is applied even though the family is unknown. The text keeps its own family name rather
    // than the default the bar displays.
    commands().textEditingViewControllerDidChangeFontTraits(bar(), FontCatalog::BoldTrait);
    EXPECT_EQ(fontAt(editor.text(), 0).family(), QStringLiteral("Missing Face"));
    EXPECT_TRUE(fontAt(editor.text(), 0).isBold());
    EXPECT_EQ(bar().fontFamilyPopupButton()->currentText(), QStringLiteral("Alpha Sans"));
}

TEST_F(FormattingCommandsTest, TypingAttributesGetTheDefaultFontOnlyWithABar)
{
    // The text has no attributes, so the typing attributes start without a font.
    editor.setText(AttributedString(QStringLiteral("text")));
    editor.view.setSelectedRange(Range{4, 0});
    const Attributes bare = {{AttributeName::Underline, int64_t(1)}};
    // On a view that has a bar, setting typing attributes without a font adds the view's default
    // typing font.
    editor.view.setTypingAttributes(bare);
    EXPECT_EQ(editor.view.typingAttributes().value(AttributeName::Font).font()->family(),
              editor.view.defaultTypingFont().family());
    EXPECT_TRUE(bar().fontTraitsSegmentedControl()->isSelectedForSegment(2));

    // A view built on its own, with no formatting controller, keeps the attributes exactly as they
    // were set.
    DocumentEditingTextView plain;
    plain.setTypingAttributes(bare);
    EXPECT_EQ(plain.typingAttributes(), bare);
}

TEST_F(FormattingCommandsTest, AFontFromTheFontPanelReplacesTheSelectionsFonts)
{
    // "one " spans 0–3 in Alpha Sans at 12 points; "two" spans 4–6 in Beta Serif at 20 points with
    // traits 2.
    AttributedString text(QStringLiteral("one "), fontAttributes(font(QStringLiteral("Alpha Sans"), 12)));
    text.append(AttributedString(QStringLiteral("two"), fontAttributes(font(QStringLiteral("Beta Serif"), 20, 2))));
    editor.setText(text);
    editor.view.setSelectedRange(Range{0, text.length()});
    QFont chosen(QStringLiteral("Gamma Mono"));
    chosen.setPointSizeF(15);
    // The chosen font replaces the family and size of every run. Neither run ends up bold,
    // including the second run, which had bold traits.
    commands().changeFont(chosen);
    for (uint64_t index : {0ull, 5ull}) {
        EXPECT_EQ(fontAt(editor.text(), index).family(), QStringLiteral("Gamma Mono"));
        EXPECT_EQ(fontAt(editor.text(), index).pointSize(), 15.0);
        EXPECT_FALSE(fontAt(editor.text(), index).isBold());
    }
    EXPECT_EQ(bar().fontFamilyPopupButton()->currentText(), QStringLiteral("Gamma Mono"));
}

TEST_F(FormattingCommandsTest, TheCaretReportsTheColourOfTheTextBeforeItsTags)
{
    const Attributes red = {{AttributeName::ForegroundColor, Color::rgb(1, 0, 0)}};
    // "red" spans 0–2, the two U+FFFC tag characters sit at 3 and 4, and uncoloured "plain" starts
    // at 5, so the caret at 5 comes right after the tags.
    AttributedString text(QStringLiteral("red"), red);
    text.append(AttributedString(QString(2, QChar(0xFFFC))));
    text.append(AttributedString(QStringLiteral("plain")));
    editor.setText(text);
    editor.view.setSelectedRange(Range{5, 0});
    // The view takes the attributes of the tag before the caret, which have no colour.
    Attributes typing = editor.view.typingAttributes();
    // With the colour removed and set back, the view has to look for a colour. It takes the red of
    // the text before the tags rather than the colourless tags.
    typing.remove(AttributeName::ForegroundColor);
    editor.view.setTypingAttributes(typing);
    EXPECT_EQ(*editor.view.typingAttributes().value(AttributeName::ForegroundColor).color(), Color::rgb(1, 0, 0));
    // The bar's colour well shows the same red.
    EXPECT_EQ(*bar().fontForegroundColorPicker()->platformColor(), Color::rgb(1, 0, 0));
}

} // namespace
} // namespace orvane::test

namespace orvane::test {
namespace {

// A family whose faces come in the order a font database may list them: widths
// and light weights before the regular face.
class WideFamilyCatalog : public FontCatalog {
public:
    // There is only one family, so every conversion in the test below goes to Wide.
    QStringList families() const override { return {QStringLiteral("Wide")}; }
    // The family argument is ignored: every name gets the same six faces. In this order, Condensed
    // and ExtraLight come before the regular Book face, and Condensed Bold comes before Bold.
    std::vector<Member> availableMembersOfFontFamily(const QString &) const override
    {
        const auto face = [](const char *style, int weight, uint32_t traits) {
            Member m;
            m.styleName = QString::fromLatin1(style);
            // The PostScript name is "Wide-" plus the style with its spaces removed; "Condensed
            // Bold", for example, gives "Wide-CondensedBold".
            m.postScriptName = QStringLiteral("Wide-") + QString(m.styleName).remove(QLatin1Char(' '));
            m.weight = weight;
            m.traits = traits;
            return m;
        };
        return {face("Condensed", 400, 0),       face("ExtraLight", 200, 0), face("Book", 400, 0),
                face("Condensed Bold", 700, 2), face("Bold", 700, 2),       face("Oblique", 400, 1)};
    }
    QStringList familyAliases() const override { return {}; }
    QString defaultFamily() const override { return QStringLiteral("Wide"); }
};

TEST(FontCatalogTest, TraitsPickThePlainFaceOfTheirWeightWhateverTheOrderOfTheFaces)
{
    const WideFamilyCatalog catalog;
    struct Case {
        const char *name;
        uint32_t traits;
        const char *face;
    } const cases[] = {
        {"regular", 0, "Book"},
        {"bold", FontDescriptor::Bold, "Bold"},
        {"italic", FontDescriptor::Italic, "Oblique"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FontDescriptor font;
        // The source family "Other" is not in this catalogue, so only the traits guide the choice
        // of face.
        font.setFamily(QStringLiteral("Other"));
        font.setTraits(c.traits);
        // Regular must give Book, not the earlier Condensed of the same weight 400 and not
        // ExtraLight. Bold must give Bold, not Condensed Bold. Italic gives Oblique, the only face
        // with traits 1.
        const std::optional<FontDescriptor> converted = catalog.convertFontToFamily(font, QStringLiteral("Wide"));
        ASSERT_TRUE(converted);
        EXPECT_EQ(converted->face(), QString::fromLatin1(c.face));
        // A font that names no face shows the same face in the bar.
        FontDescriptor unnamed = *converted;
        // With the face cleared, faceNameOfFont has only the family and traits to go on, and it
        // must still land on the face the conversion chose.
        unnamed.setFace(QString());
        EXPECT_EQ(catalog.faceNameOfFont(unnamed), QString::fromLatin1(c.face));
    }
}

} // namespace
} // namespace orvane::test
