// The three controls of a rate or a volume: what a stored value shows, what each
// control gives back, and stored values from outside that no control can show.
#include <gtest/gtest.h>

#include "platform/appkit/Stepper.h"
#include "tageditors/SpeechValueControls.h"
#include "tageditors/TagValueFieldEditor.h"

#include <QGridLayout>
#include <QSlider>
#include <QWidget>

#include <cmath>
#include <limits>

using namespace orvane;

namespace {

using Kind = SpeechValueControls::Kind;

// parent is declared before controls, so it already exists when controls is built into its grid
// layout at row 0, column 0. Destruction runs the other way, so controls is destroyed before the
// widget that owns its layout.
struct Controls {
    explicit Controls(Kind kind) : controls(kind, &parent, new QGridLayout(&parent), 0, 0, QStringLiteral("value")) {}
    QWidget parent;
    SpeechValueControls controls;
    // Joins the text field, stepper and slider values as "field/stepper/slider", the form used by
    // the expected strings below.
    QString shown() const
    {
        return QStringLiteral("%1/%2/%3")
            .arg(controls.textField()->text())
            .arg(controls.stepper()->value())
            .arg(controls.slider()->value());
    }
};

TEST(SpeechValueControlsTest, StoredValuesShowTruncatedAndClampedIntoTheControls)
{
    // A rate is cut toward zero and held to 0..800 in the field but to 10..800 in the stepper and
    // slider. A volume is multiplied by 100 before being cut, so 0.759 shows as 75 and NaN as 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e300;
    struct Case {
        const char *name;
        Kind kind;
        double stored;
        const char *shown; // field/stepper/slider
    } cases[] = {
        {"a rate is cut, not rounded", Kind::Rate, 180.7, "180/180/180"},
        {"the fastest rate", Kind::Rate, 800, "800/800/800"},
        {"a rate above any control", Kind::Rate, huge, "800/800/800"},
        {"a negative rate", Kind::Rate, -40, "0/10/10"},
        {"a rate that is no number", Kind::Rate, nan, "0/10/10"},
        {"half volume is 50 percent", Kind::Volume, 0.5, "50/50/50"},
        {"a volume fraction is cut", Kind::Volume, 0.759, "75/75/75"},
        {"a volume above full", Kind::Volume, 7.0, "100/100/100"},
        {"a volume that is no number", Kind::Volume, nan, "0/0/0"},
        {"an infinite volume", Kind::Volume, std::numeric_limits<double>::infinity(), "100/100/100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Controls under(c.kind);
        under.controls.showValue(c.stored);
        EXPECT_EQ(under.shown(), QLatin1String(c.shown));
        // Each shown value is also written to the field's placeholder, so an emptied field still
        // displays the stored value greyed out.
        EXPECT_EQ(under.controls.textField()->placeholderText(), under.controls.textField()->text());
    }
}

TEST(SpeechValueControlsTest, EachControlGivesBackTheValueToStoreAndMovesTheOthers)
{
    Controls rate(Kind::Rate);
    rate.controls.showValue(180);
    // Moving one control and calling its action returns the value to store and sets the other two
    // to match. stepUp from 250 gives 251, a step of one rate unit.
    rate.controls.slider()->setValue(250);
    EXPECT_EQ(rate.controls.sliderAction(), 250.0);
    EXPECT_EQ(rate.shown(), "250/250/250");
    rate.controls.stepper()->stepUp();
    EXPECT_EQ(rate.controls.stepperAction(), 251.0);
    EXPECT_EQ(rate.shown(), "251/251/251");
    rate.controls.textField()->setText(QStringLiteral("99"));
    EXPECT_EQ(rate.controls.textFieldAction(251), std::optional<double>(99.0));
    EXPECT_EQ(rate.shown(), "99/99/99");

    Controls volume(Kind::Volume);
    volume.controls.showValue(0.5);
    volume.controls.textField()->setText(QStringLiteral("75"));
    // The field is read in percent and divided by the scale grade of 100, so typing 75 gives 0.75.
    // The argument is the current stored value.
    EXPECT_EQ(volume.controls.textFieldAction(0.5), std::optional<double>(0.75));
    EXPECT_EQ(volume.shown(), "75/75/75");
    volume.controls.slider()->setValue(0);
    EXPECT_EQ(volume.controls.sliderAction(), 0.0) << "the slider can set silence, the field cannot";
}

TEST(SpeechValueControlsTest, ATypedZeroOrAnEmptyFieldGivesNothingAndShowsTheValueAgain)
{
    // For both kinds, zero, an empty field and a negative number all return nullopt. The field is
    // then rewritten from the current value passed in: 180 for a rate, and 0.4 shown as 40 for a
    // volume.
    for (const Kind kind : {Kind::Rate, Kind::Volume}) {
        for (const char *typed : {"0", "", "-5"}) {
            SCOPED_TRACE(typed);
            Controls under(kind);
            const double current = kind == Kind::Rate ? 180.0 : 0.4;
            under.controls.showValue(current);
            under.controls.textField()->setText(QLatin1String(typed));
            EXPECT_EQ(under.controls.textFieldAction(current), std::nullopt);
            EXPECT_EQ(under.controls.textField()->text(), kind == Kind::Rate ? "180" : "40");
        }
    }
}

TEST(SpeechValueControlsTest, EveryFieldHasAMaximumAndTheVolumeScaleIsNeverZero)
{
    Controls volume(Kind::Volume);
    EXPECT_EQ(volume.controls.scaleGrade(), 100);
    EXPECT_EQ(volume.controls.stepper()->maximum(), 100);
    Controls rate(Kind::Rate);
    EXPECT_EQ(rate.controls.fractionGrade(), 1);
    EXPECT_EQ(rate.controls.stepper()->maximum(), 800);
    EXPECT_EQ(rate.controls.slider()->maximum(), 800);
    // Doubles far outside the int range still come back as the range's bounds, 0 and 5.
    EXPECT_EQ(SpeechValueControls::truncatedInRange(-1e308, 0, 5), 0);
    EXPECT_EQ(SpeechValueControls::truncatedInRange(1e308, 0, 5), 5);
}

} // namespace
