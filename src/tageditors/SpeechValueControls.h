#pragma once
// The three controls of a rate or a volume, kept equal: a value field (at most 3
// characters, checked by a DoubleValueFormatter), a stepper and a slider, plus
// the unit label. The rate is shown in whole words per minute (the field and the
// slider; the stepper counts in 1/fractionGrade steps), the volume, a fraction
// 0 to 1, as whole percent of the field's maximum (scaleGrade).
//
// The controls report the user's changes; the owner calls the matching action
// here, which updates the other two controls and gives back the value to store.
// Values from outside (a document, a pasted tag) are clamped into the controls'
// range before they become whole numbers, so any stored number shows safely.
// Main thread only.
#include <QString>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QSlider;
class QWidget;

namespace orvane {

namespace platform {
class Stepper;
}
class DoubleValueFormatter;
class TagValueFieldEditor;

class SpeechValueControls {
public:
    enum class Kind { Rate, Volume };

    static constexpr int MaximumTextLength = 3;
    /// The rate ceiling of the faster voice kind.
    static constexpr int RateMaximum = 800;
    static constexpr int VolumeMaximum = 100;
    /// Typed values must be above this.
    static constexpr double SmallestAccepted = 0.000001;

    /// Makes the controls in `row` of `grid` from `column` on (field, stepper,
    /// slider, unit label), children of `parent`. `objectPrefix` names them
    /// ("rate" gives "rateTextField", "rateStepper", …).
    SpeechValueControls(Kind kind, QWidget *parent, QGridLayout *grid, int row, int column, const QString &objectPrefix);

    /// What runs when the user changes a control: the field's action, a step, a
    /// slider move (once the slider is let go). Changes made here run nothing.
    void setActions(std::function<void()> field, std::function<void()> stepper, std::function<void()> slider);

    Kind kind() const { return m_kind; }
    TagValueFieldEditor *textField() const { return m_field; }
    platform::Stepper *stepper() const { return m_stepper; }
    QSlider *slider() const { return m_slider; }
    QLabel *dimensionLabel() const { return m_unit; }
    DoubleValueFormatter *formatter() const { return m_formatter; }

    /// 10 to the power of the field's fraction digits.
    long long fractionGrade() const { return m_fractionGrade; }
    /// The volume's field maximum as a whole number (at least 1); 1 for a rate.
    long long scaleGrade() const { return m_scaleGrade; }

    /// Shows a stored value in the three controls (the field's placeholder becomes its text).
    void showValue(double value);
    /// The field's action: the typed value to store, or none when it is 0 or less
    /// (the field then shows `current` again).
    std::optional<double> textFieldAction(double current);
    /// The stepper's action: the value to store.
    double stepperAction();
    /// The slider's action: the value to store.
    double sliderAction();

    /// Enables the three controls and colours the unit label.
    void setEnabled(bool enabled);
    /// Whether the field's text is not empty.
    bool hasText() const;

    /// A number as a whole number inside [low, high]: not-a-number gives `low`;
    /// the clamp comes before the conversion, so no value can overflow it.
    static long long truncatedInRange(double value, long long low, long long high);

private:
    long long fieldValue() const;
    void setField(long long value);
    void notePlaceholder();
    void setSlider(int value);

    Kind m_kind;
    TagValueFieldEditor *m_field = nullptr;
    DoubleValueFormatter *m_formatter = nullptr;
    platform::Stepper *m_stepper = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_unit = nullptr;
    long long m_fractionGrade = 1;
    long long m_scaleGrade = 1;
    bool m_settingSlider = false;
    std::function<void()> m_fieldAction, m_stepperAction, m_sliderAction;
};

} // namespace orvane
