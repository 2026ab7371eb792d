// The formatting bar on its own: what it shows for a state pushed in by the
// editor, what it reports for user actions, and the recent families it shares
// with every other bar.
#include "FormattingTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "window/TextEditToolbarBackgroundColorWell.h"
#include "window/TextEditToolbarColorWell.h"
#include "window/TextEditToolbarSegmentedControl.h"
#include "window/TextEditingViewController.h"
#include "window/TextEditingViewControllerDelegate.h"

#include <QComboBox>
#include <QLineEdit>

namespace orvane::test {
namespace {

using platform::Color;

// Each callback adds one line of text, so a test can compare the order and values of every report
// as one QStringList. A bool becomes "1" or "0", e.g. "underline 1".
class RecordingDelegate : public TextEditingViewControllerDelegate {
public:
    QStringList calls;
    void textEditingViewControllerDidChangeFontFamily(TextEditingViewController &, const QString &family) override
    {
        calls << QStringLiteral("family ") + family;
    }
    void textEditingViewControllerDidChangeFontSize(TextEditingViewController &, double size) override
    {
        // A whole-valued double prints without decimals, e.g. 17.0 gives "size 17".
        calls << QStringLiteral("size %1").arg(size);
    }
    void textEditingViewControllerDidChangeFontColor(TextEditingViewController &, const std::optional<Color> &) override
    {
        calls << QStringLiteral("color");
    }
    void textEditingViewControllerDidChangeFontBackgroundColor(TextEditingViewController &,
                                                              const std::optional<Color> &) override
    {
        calls << QStringLiteral("background");
    }
    void textEditingViewControllerDidChangeFontTypeface(TextEditingViewController &, const QString &face) override
    {
        calls << QStringLiteral("face ") + face;
    }
    void textEditingViewControllerDidChangeFontTraits(TextEditingViewController &, uint64_t traits) override
    {
        // Traits are printed in lowercase hex without padding, e.g. 0x1000000 gives "traits
        // 0x1000000".
        calls << QStringLiteral("traits 0x%1").arg(traits, 0, 16);
    }
    void textEditingViewControllerDidChangeUnderlineStyle(TextEditingViewController &, bool on) override
    {
        calls << QStringLiteral("underline %1").arg(on);
    }
    void textEditingViewControllerDidChangeAlignment(TextEditingViewController &, uint64_t alignment) override
    {
        calls << QStringLiteral("alignment %1").arg(alignment);
    }
    void textEditingViewControllerDidChangeSpacing(TextEditingViewController &, const QString &spacing) override
    {
        calls << QStringLiteral("spacing ") + spacing;
    }
    void textEditingViewControllerDidChangeListMarkerFormat(TextEditingViewController &, const QString &format) override
    {
        calls << QStringLiteral("list ") + format;
    }
    void spacingPanelShouldBeCalled() override { calls << QStringLiteral("spacing panel"); }
    void listMarkerFormatPanelShouldBeCalled() override { calls << QStringLiteral("list panel"); }
    void textEditingViewControllerDidChangeTagsPanelVisibility(TextEditingViewController &, bool visible) override
    {
        calls << QStringLiteral("tags panel %1").arg(visible);
    }
};

// A fully set state as at a caret: size 12, a clear background, alignment 0, spacing "1.0" and no
// list. Tests change single fields from this base.
TextFormattingState caretState(const QString &family, const QString &face = QStringLiteral("Regular"))
{
    TextFormattingState state;
    state.family = family;
    state.typeface = face;
    state.size = 12.0;
    state.color = Color::white(0.0);
    state.backgroundColor = Color::clear();
    state.alignment = 0;
    state.spacing = QStringLiteral("1.0");
    state.markerFormat = TextFormattingState::ListMarkerFormatNone;
    return state;
}

// Returns a null string when nothing is selected. Qt compares a null string equal to an empty one,
// so a family with no faces matches an expected face of "".
QString selectedTitle(const QComboBox *box) { return box->currentIndex() < 0 ? QString() : box->currentText(); }

// Reads titles from the top of the family menu until the first item whose accessible description
// is "separator". If there is no separator, every item is returned.
QStringList recentBlock(const TextEditingViewController &bar)
{
    QStringList titles;
    const QComboBox *box = bar.fontFamilyPopupButton();
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
            break;
        titles << box->itemText(i);
    }
    return titles;
}

// Reads the recent families from the user defaults under RecentFontFamiliesKey, in stored order.
QStringList storedRecents()
{
    QStringList names;
    for (const QVariant &value :
         platform::UserDefaults::standard().arrayForKey(TextEditingViewController::RecentFontFamiliesKey))
        names << value.toString();
    return names;
}

// findText matches the whole title exactly and is case-sensitive. A failed ASSERT returns only
// from this helper, so the calling test goes on with the selection unchanged.
void choose(QComboBox *box, const QString &title)
{
    const int index = box->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    box->setCurrentIndex(index);
}

using FormattingBarTest = FormattingTest;

// Each case sets a family and face and checks the face count, the selected face, and whether bold
// (segment 0) and italic (segment 1) are enabled. The alias "Sans Serif" has 0 faces and no
// selected face, yet both traits stay on. Segment 2 is enabled in every case.
TEST_F(FormattingBarTest, ShowsTheFamilyItsFacesAndWhichTraitsTheFamilyCanTake)
{
    struct Case {
        const char *family;
        const char *face;
        bool boldEnabled, italicEnabled;
        int faces;
    };
    // A family alias has no faces of its own, yet bold and italic stay available.
    const Case cases[] = {{"Alpha Sans", "Bold", true, true, 4},
                          {"Beta Serif", "Regular", true, false, 2},
                          {"Gamma Mono", "Regular", false, false, 1},
                          {"Sans Serif", "", true, true, 0}};
    // One bar serves all cases, so each update must replace the previous family's faces rather
    // than add to them.
    TextEditingViewController bar;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        bar.updateWithState(caretState(QString::fromLatin1(c.family), QString::fromLatin1(c.face)));
        EXPECT_EQ(selectedTitle(bar.fontFamilyPopupButton()), QString::fromLatin1(c.family));
        EXPECT_EQ(bar.fontTypefacePopupButton()->count(), c.faces);
        EXPECT_EQ(selectedTitle(bar.fontTypefacePopupButton()), QString::fromLatin1(c.face));
        EXPECT_EQ(bar.fontTraitsSegmentedControl()->isEnabledForSegment(0), c.boldEnabled);
        EXPECT_EQ(bar.fontTraitsSegmentedControl()->isEnabledForSegment(1), c.italicEnabled);
        EXPECT_TRUE(bar.fontTraitsSegmentedControl()->isEnabledForSegment(2));
        // A size of 12.0 is shown as "12", with no decimals.
        EXPECT_EQ(bar.fontSizeComboBox()->currentText(), QStringLiteral("12"));
    }
}

TEST_F(FormattingBarTest, AMixedSelectionShowsNoFamilyNoFacesNoSizeAndBothWellsMixed)
{
    TextEditingViewController bar;
    // A plain state is shown first, so the checks below prove that a mixed state clears what was
    // shown before.
    bar.updateWithState(caretState(QStringLiteral("Alpha Sans")));
    TextFormattingState mixed; // every value mixed
    mixed.alignment = TextFormattingState::MixedAlignment;
    bar.updateWithState(mixed);
    EXPECT_EQ(bar.fontFamilyPopupButton()->currentIndex(), -1);
    EXPECT_EQ(bar.fontTypefacePopupButton()->count(), 0);
    EXPECT_FALSE(bar.fontTraitsSegmentedControl()->isEnabledForSegment(0));
    EXPECT_FALSE(bar.fontTraitsSegmentedControl()->isEnabledForSegment(1));
    EXPECT_TRUE(bar.fontSizeComboBox()->currentText().isEmpty());
    EXPECT_TRUE(bar.fontForegroundColorPicker()->isMultipleColorsMode());
    EXPECT_TRUE(bar.fontBackgroundColorPicker()->isMultipleColorsMode());
    // In the mixed look, the background well's text colour has alpha 0.
    EXPECT_EQ(bar.fontBackgroundColorPicker()->textForegroundColor().alpha(), 0.0);
    EXPECT_EQ(bar.alignmentSegmentedControl()->selectedSegment(), -1);
    EXPECT_EQ(bar.spacingPopupButton()->currentIndex(), -1);
    EXPECT_EQ(bar.listsPopupButton()->currentIndex(), -1);

    // A colour pushed in again ends the mixed look.
    bar.updateWithState(caretState(QStringLiteral("Alpha Sans")));
    EXPECT_FALSE(bar.fontForegroundColorPicker()->isMultipleColorsMode());
}

TEST_F(FormattingBarTest, AlignmentsSelectTheirSegments)
{
    // Alignments 0 and 4 both select segment 0, 1 selects segment 2, 2 selects segment 1, 3
    // selects segment 3, and 7 selects no segment (-1).
    const std::pair<uint64_t, int> cases[] = {{0, 0}, {4, 0}, {1, 2}, {2, 1}, {3, 3}, {7, -1}};
    TextEditingViewController bar;
    for (const auto &[alignment, segment] : cases) {
        TextFormattingState state = caretState(QStringLiteral("Alpha Sans"));
        state.alignment = alignment;
        bar.updateWithState(state);
        EXPECT_EQ(bar.alignmentSegmentedControl()->selectedSegment(), segment) << alignment;
    }
}

TEST_F(FormattingBarTest, AnUnknownSpacingBecomesOneItemAfterASingleSeparator)
{
    TextEditingViewController bar;
    QComboBox *spacing = bar.spacingPopupButton();
    const int before = spacing->count();
    TextFormattingState state = caretState(QStringLiteral("Alpha Sans"));
    state.spacing = QStringLiteral("1.2");
    bar.updateWithState(state);
    EXPECT_EQ(spacing->count(), before + 2); // separator and item
    EXPECT_EQ(selectedTitle(spacing), QStringLiteral("1.2"));
    // The new item sits two places above the end, after the separator and before the two items
    // that were already last.
    EXPECT_EQ(spacing->currentIndex(), spacing->count() - 3);

    state.spacing = QStringLiteral("1.7");
    bar.updateWithState(state);
    state.spacing = QStringLiteral("1.2");
    bar.updateWithState(state);
    // Only one separator is ever added: "1.7" adds one item, and returning to "1.2" reuses the
    // earlier item, giving before + 3.
    EXPECT_EQ(spacing->count(), before + 3);
    EXPECT_EQ(selectedTitle(spacing), QStringLiteral("1.2"));
}

TEST_F(FormattingBarTest, ListTitlesShowTheFirstMarkers)
{
    TextEditingViewController bar;
    // List titles show the first three markers separated by spaces, with the format's punctuation
    // kept. Bullet formats show a single glyph.
    const std::pair<const char *, const char *> cases[] = {
        {"{decimal}.", "1. 2. 3."}, {"{lower-alpha})", "a) b) c)"}, {"{upper-roman}.", "I. II. III."},
        {"{disc}", "\u2022"},        {"{hyphen}", "\u2043"}};
    for (const auto &[format, title] : cases)
        EXPECT_EQ(bar.titleForListMarkerFormat(QString::fromLatin1(format)), QString::fromUtf8(title)) << format;
    // A null format gives a null title.
    EXPECT_TRUE(bar.titleForListMarkerFormat(QString()).isNull());

    // Every offered format is in the menu, and the state at a caret in a list selects its item.
    for (const QString &format : TextEditingViewController::listMarkerFormats())
        EXPECT_GE(bar.listsPopupButton()->findText(bar.titleForListMarkerFormat(format)), 0);
    TextFormattingState state = caretState(QStringLiteral("Alpha Sans"));
    state.markerFormat = QStringLiteral("{decimal}.");
    bar.updateWithState(state);
    EXPECT_EQ(selectedTitle(bar.listsPopupButton()), QStringLiteral("1. 2. 3."));
    // A format the menu lacks gets an item of its own.
    state.markerFormat = QStringLiteral("{octal}:");
    bar.updateWithState(state);
    // A format not in the menu still gets a title from its first three markers, e.g. "{octal}:"
    // gives "1: 2: 3:".
    EXPECT_EQ(selectedTitle(bar.listsPopupButton()), QStringLiteral("1: 2: 3:"));
}

// Clicks alternate with states that report the new trait, so each click is judged against what is
// currently shown. Segment 0 reports 0x2 when turned on and 0x4 when turned off. Segment 1 reports
// 0x1 when turned on and 0x1000000 when turned off. Segment 2 reports underline on.
TEST_F(FormattingBarTest, TraitClicksReportTheFirstChangedTrait)
{
    TextEditingViewController bar;
    RecordingDelegate delegate;
    bar.setDelegate(&delegate);
    TextEditToolbarSegmentedControl *traits = bar.fontTraitsSegmentedControl();

    bar.updateWithState(caretState(QStringLiteral("Alpha Sans")));
    traits->clickSegment(0);
    TextFormattingState bold = caretState(QStringLiteral("Alpha Sans"), QStringLiteral("Bold"));
    bold.traits = 0x2;
    bar.updateWithState(bold);
    traits->clickSegment(0);
    bar.updateWithState(caretState(QStringLiteral("Alpha Sans")));
    traits->clickSegment(1);
    TextFormattingState italic = caretState(QStringLiteral("Alpha Sans"), QStringLiteral("Italic"));
    italic.traits = 0x1;
    bar.updateWithState(italic);
    traits->clickSegment(1);
    bar.updateWithState(caretState(QStringLiteral("Alpha Sans")));
    traits->clickSegment(2);
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("traits 0x2"), QStringLiteral("traits 0x4"),
                                           QStringLiteral("traits 0x1"), QStringLiteral("traits 0x1000000"),
                                           QStringLiteral("underline 1")}));

    // A family without italic faces: the italic segment does not act.
    delegate.calls.clear();
    // Gamma Mono has italic disabled, so clicking segment 1 reports nothing.
    bar.updateWithState(caretState(QStringLiteral("Gamma Mono")));
    traits->clickSegment(1);
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(FormattingBarTest, ActionsReportWhatTheControlsHold)
{
    TextEditingViewController bar;
    RecordingDelegate delegate;
    bar.setDelegate(&delegate);
    bar.updateWithState(caretState(QStringLiteral("Alpha Sans")));

    // Size texts are parsed as numbers: "17" gives 17, "abc" and "" both give 0, and "1000" is
    // passed on unclamped.
    for (const char *text : {"17", "abc", "", "1000"}) {
        bar.fontSizeComboBox()->setEditText(QString::fromLatin1(text));
        bar.fontSizeChangedAction();
    }
    // Clicking segment 1 reports alignment 2 and segment 2 reports alignment 1, the reverse of the
    // display mapping above.
    bar.alignmentSegmentedControl()->clickSegment(1);
    bar.alignmentSegmentedControl()->clickSegment(2);
    choose(bar.spacingPopupButton(), QStringLiteral("1.5"));
    bar.spacingChangedAction();
    choose(bar.listsPopupButton(), QStringLiteral("1. 2. 3."));
    bar.listsAction();
    choose(bar.listsPopupButton(), bar.titleForListMarkerFormat(TextFormattingState::ListMarkerFormatNone));
    bar.listsAction();
    // A face is reported as family and face joined by a hyphen, e.g. "Alpha Sans-Italic".
    choose(bar.fontTypefacePopupButton(), QStringLiteral("Italic"));
    bar.fontTypefaceChangedAction();
    EXPECT_EQ(delegate.calls,
              (QStringList{QStringLiteral("size 17"), QStringLiteral("size 0"), QStringLiteral("size 0"),
                           QStringLiteral("size 1000"), QStringLiteral("alignment 2"), QStringLiteral("alignment 1"),
                           QStringLiteral("spacing 1.5"), QStringLiteral("list {decimal}."),
                           QStringLiteral("list ListMarkerFormatNone"), QStringLiteral("face Alpha Sans-Italic")}));

    // The panel items clear their pop-up and ask for the panel.
    delegate.calls.clear();
    // The last item of each pop-up opens a panel. Choosing it asks the delegate for that panel and
    // then clears the selection to -1, so the panel item never stays shown as the current value.
    for (QComboBox *box : {bar.spacingPopupButton(), bar.listsPopupButton()}) {
        box->setCurrentIndex(box->count() - 1);
        // The operator picks which action to run; its result is unused.
        box == bar.spacingPopupButton() ? bar.spacingChangedAction() : bar.listsAction();
        EXPECT_EQ(box->currentIndex(), -1);
    }
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("spacing panel"), QStringLiteral("list panel")}));
}

// Seven families are chosen in turn. The recent block holds the newest first and keeps six, so
// Alpha Sans, the first one chosen, drops out. Each new choice posts the notification once and
// reports once to the delegate, giving 7 of each.
TEST_F(FormattingBarTest, RecentFamiliesKeepSixNewestFirst)
{
    TextEditingViewController bar;
    RecordingDelegate delegate;
    bar.setDelegate(&delegate);
    int posts = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, TextEditingViewController::RecentFontFamiliesDidChangeNotification, nullptr,
        [&](const platform::Notification &) { ++posts; });

    const QStringList chosen = {QStringLiteral("Alpha Sans"), QStringLiteral("Beta Serif"), QStringLiteral("Gamma Mono"),
                                QStringLiteral("Delta"),      QStringLiteral("Epsilon"),    QStringLiteral("Zeta"),
                                QStringLiteral("Eta")};
    for (const QString &family : chosen) {
        // Chosen from the lower part of the menu, below the recent block.
        const QComboBox *box = bar.fontFamilyPopupButton();
        int index = -1;
        // The search runs from the bottom, so the match is the item in the full family list rather
        // than its copy in the recent block above the separator.
        for (int i = box->count() - 1; i >= 0; --i) {
            if (box->itemText(i) == family) {
                index = i;
                break;
            }
        }
        bar.fontFamilyPopupButton()->setCurrentIndex(index);
        bar.fontFamilyChangedAction();
    }
    const QStringList expected = {QStringLiteral("Eta"),   QStringLiteral("Zeta"),       QStringLiteral("Epsilon"),
                                  QStringLiteral("Delta"), QStringLiteral("Gamma Mono"), QStringLiteral("Beta Serif")};
    EXPECT_EQ(recentBlock(bar), expected);
    EXPECT_EQ(storedRecents(), expected);
    EXPECT_EQ(selectedTitle(bar.fontFamilyPopupButton()), QStringLiteral("Eta"));
    EXPECT_EQ(posts, 7);
    EXPECT_EQ(delegate.calls.size(), 7);

    // A family already among the recents is selected without moving or posting.
    choose(bar.fontFamilyPopupButton(), QStringLiteral("Delta"));
    bar.fontFamilyChangedAction();
    EXPECT_EQ(recentBlock(bar), expected);
    EXPECT_EQ(posts, 7);
    // Delta stays at index 3 of the recent block (Eta 0, Zeta 1, Epsilon 2, Delta 3).
    EXPECT_EQ(bar.fontFamilyPopupButton()->currentIndex(), 3);
}

TEST_F(FormattingBarTest, AStoredListLongerThanSixIsTrimmedWhenRead)
{
    QVariantList stored;
    for (const char *name : {"Alpha Sans", "Beta Serif", "Gamma Mono", "Delta", "Epsilon", "Zeta", "Eta", "Theta"})
        stored << QString::fromLatin1(name);
    // Eight families are stored, two more than the limit of six.
    platform::UserDefaults::standard().setObject(TextEditingViewController::RecentFontFamiliesKey, stored);
    TextEditingViewController bar;
    // Reading keeps the first six stored names, Alpha Sans through Zeta.
    EXPECT_EQ(bar.recentFontFamilies().size(), 6);
    EXPECT_EQ(recentBlock(bar), bar.recentFontFamilies());

    // A new family then drops exactly the oldest shown one.
    bar.selectFontFamily(QStringLiteral("Sans Serif"));
    EXPECT_EQ(recentBlock(bar).size(), 6);
    EXPECT_EQ(recentBlock(bar).first(), QStringLiteral("Sans Serif"));
    // The new family goes first and Zeta, the last of the six, drops out, so Epsilon becomes the
    // last.
    EXPECT_EQ(recentBlock(bar).last(), QStringLiteral("Epsilon"));
}

TEST_F(FormattingBarTest, OtherBarsFollowTheRecentFamiliesAndKeepTheirOwnFamilyShown)
{
    // Both bars read and write the same user defaults, so a change made by one is seen by the
    // other.
    TextEditingViewController first;
    TextEditingViewController second;
    for (const char *name : {"Alpha Sans", "Beta Serif", "Gamma Mono", "Delta", "Epsilon", "Zeta"})
        first.selectFontFamily(QString::fromLatin1(name));
    // The second bar shows the oldest recent family; the first then adds a new one.
    second.selectFontFamily(QStringLiteral("Alpha Sans"));
    ASSERT_EQ(recentBlock(second).size(), 6);
    // Adding Eta from the first bar stores Eta, Zeta, Epsilon, Delta, Gamma Mono and Beta Serif,
    // which drops Alpha Sans.
    first.selectFontFamily(QStringLiteral("Eta"));

    const QStringList stored = storedRecents();
    ASSERT_EQ(stored.size(), 6);
    EXPECT_EQ(stored.first(), QStringLiteral("Eta"));
    EXPECT_FALSE(stored.contains(QStringLiteral("Alpha Sans")));
    QStringList expected = stored;
    // The second bar follows the stored list but puts its own shown family, Alpha Sans, in the
    // last slot in place of Beta Serif, so its selection stays visible.
    expected.last() = QStringLiteral("Alpha Sans");
    EXPECT_EQ(recentBlock(second), expected);
    EXPECT_EQ(selectedTitle(second.fontFamilyPopupButton()), QStringLiteral("Alpha Sans"));
    EXPECT_EQ(recentBlock(first), stored);
}

TEST_F(FormattingBarTest, DisablingTheBarDisablesEveryEditingControlButNotTheTagsButton)
{
    TextEditingViewController bar;
    RecordingDelegate delegate;
    bar.setDelegate(&delegate);
    // Disabling the bar turns off the editing controls but leaves the tags panel button enabled;
    // hiding the edit controls likewise leaves that button shown.
    bar.setBarEnabled(false);
    for (QWidget *control : std::initializer_list<QWidget *>{bar.fontFamilyPopupButton(), bar.fontSizeComboBox(),
                                                             bar.fontForegroundColorPicker(),
                                                             bar.alignmentSegmentedControl(), bar.listsPopupButton()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(bar.isEnabledTagsPanelButton());
    bar.setEditControlsHidden(true);
    EXPECT_TRUE(bar.listsPopupButton()->isHidden());
    EXPECT_FALSE(bar.tagsPanelButtonHidden());

    // A click moves the tags button from state 0 to 1 and reports the panel as visible.
    bar.setStateOfTagsPanelButton(0);
    bar.showOrHideTagsPanelButton()->click();
    EXPECT_EQ(bar.stateOfTagsPanelButton(), 1);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("tags panel 1")});
}

} // namespace
} // namespace orvane::test
