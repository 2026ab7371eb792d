/*
 * Keeps a field, a stepper and a slider showing the same rate or volume, and converts between them
 * and the value stored in a tag. showValue puts a stored value into all three. Each action method
 * reads the control the user changed, updates the other two, and returns the value to store. The
 * rate is stored as the whole number shown. The volume is stored as the shown number divided by
 * scaleGrade. The stepper counts in steps of 1/fractionGrade, and m_settingSlider stops slider
 * changes made here from running the slider action.
 */
#include "tageditors/SpeechValueControls.h"

#include "platform/appkit/Stepper.h"
#include "platform/foundation/Localization.h"
#include "tageditors/DoubleValueFormatter.h"
#include "tageditors/TagValueFieldEditor.h"
#include "tags/RateTag.h"
#include "tags/VolumeTag.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace orvane {

using platform::localized;

SpeechValueControls::SpeechValueControls(Kind kind, QWidget *parent, QGridLayout *grid, int row, int column,
                                         const QString &objectPrefix)
    : m_kind(kind)
{
    m_field = new TagValueFieldEditor(parent);
    m_field->setObjectName(objectPrefix + QStringLiteral("TextField"));
    // Wide enough for four zero digits plus a 12-pixel margin.
    m_field->setFixedWidth(m_field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    m_field->setAlignment(Qt::AlignRight);
    m_formatter = new DoubleValueFormatter(m_field);
    m_formatter->setMaximumTextLength(MaximumTextLength);
    m_formatter->setMaximumFractionDigits(0);
    m_formatter->attachTo(m_field);
    m_stepper = new platform::Stepper(parent);
    m_stepper->setObjectName(objectPrefix + QStringLiteral("Stepper"));
    m_slider = new QSlider(Qt::Horizontal, parent);
    m_slider->setObjectName(objectPrefix + QStringLiteral("Slider"));
    m_slider->setMinimumWidth(140);
    m_slider->setTracking(false); // one change (and one undo step) per move
    m_unit = new QLabel(parent);
    m_unit->setObjectName(objectPrefix + QStringLiteral("DimensionLabel"));

    m_fractionGrade = (long long)std::llround(std::pow(10.0, m_formatter->maximumFractionDigits()));
    if (kind == Kind::Rate) {
        m_formatter->setMinimum(kMinRateTagValue);
        m_formatter->setMaximum(RateMaximum);
        m_stepper->setRange(int(m_formatter->minimum()) * int(m_fractionGrade), RateMaximum * int(m_fractionGrade));
        m_slider->setRange(int(m_formatter->minimum()), RateMaximum);
        m_unit->setText(localized(QStringLiteral("RateDimensionLabelTitle")));
    } else {
        m_formatter->setMinimum(kMinVolumeTagValueInPercents);
        m_formatter->setMaximum(kMaxVolumeTagValueInPercents);
        // The field's maximum stands for the full volume; never zero, it divides.
        m_scaleGrade = std::max<long long>(1, (long long)m_formatter->maximum());
        m_stepper->setRange(int(m_formatter->minimum()), int(m_scaleGrade * m_fractionGrade));
        m_slider->setRange(int(m_formatter->minimum()), int(m_scaleGrade));
        m_unit->setText(localized(QStringLiteral("VolumeDimensionLabelTitle")));
    }
    m_stepper->setIncrement(int(m_fractionGrade));
    grid->addWidget(m_field, row, column);
    grid->addWidget(m_stepper, row, column + 1);
    grid->addWidget(m_unit, row, column + 2);
    grid->addWidget(m_slider, row, column + 3);
}

void SpeechValueControls::setActions(std::function<void()> field, std::function<void()> stepper,
                                     std::function<void()> slider)
{
    // Signals are connected only on the first call; later calls just replace the functions the
    // connected lambdas call, so no action runs twice.
    const bool first = !m_fieldAction && !m_stepperAction && !m_sliderAction;
    m_fieldAction = std::move(field);
    m_stepperAction = std::move(stepper);
    m_sliderAction = std::move(slider);
    if (!first)
        return;
    QObject::connect(m_field, &TagValueFieldEditor::activated, m_field, [this] {
        if (m_fieldAction)
            m_fieldAction();
    });
    QObject::connect(m_stepper, &platform::Stepper::valueChanged, m_stepper, [this] {
        if (m_stepperAction)
            m_stepperAction();
    });
    QObject::connect(m_slider, &QSlider::valueChanged, m_slider, [this] {
        if (!m_settingSlider && m_sliderAction)
            m_sliderAction();
    });
}

void SpeechValueControls::setSlider(int value)
{
    // The flag makes the valueChanged handler skip the slider action while the value is set from
    // code.
    m_settingSlider = true;
    m_slider->setValue(value);
    m_settingSlider = false;
}

long long SpeechValueControls::truncatedInRange(double value, long long low, long long high)
{
    // Example with low 0 and high 800: NaN gives 0, 1e20 gives 800, -3.7 gives 0, and 12.9 gives
    // 12.
    if (std::isnan(value))
        return low;
    return (long long)std::trunc(std::clamp(value, double(low), double(high)));
}

long long SpeechValueControls::fieldValue() const { return m_formatter->integerValueOfText(m_field->text()); }

void SpeechValueControls::setField(long long value) { m_field->setValueText(QString::number(value)); }

void SpeechValueControls::notePlaceholder() { m_field->setPlaceholderText(m_field->text()); }

bool SpeechValueControls::hasText() const { return !m_field->text().isEmpty(); }

void SpeechValueControls::showValue(double value)
{
    if (m_kind == Kind::Rate) {
        // Resets the field and slider ceiling to RateMaximum before the value is shown; the guard
        // covers a valueChanged that setMaximum may emit when it moves the slider.
        m_formatter->setMaximum(RateMaximum);
        const long long whole = truncatedInRange(value, 0, RateMaximum);
        setField(whole);
        m_stepper->setValue(int(truncatedInRange(value * double(m_fractionGrade), 0, RateMaximum * m_fractionGrade)));
        m_settingSlider = true;
        m_slider->setMaximum(int(m_formatter->maximum()));
        m_settingSlider = false;
        setSlider(int(whole));
    } else {
        // The stepper and slider both get scaled × fractionGrade; because fractionGrade is 1, that
        // is the same whole number the field shows.
        const double scaled = value * double(m_scaleGrade);
        setField(truncatedInRange(scaled, 0, m_scaleGrade));
        const long long steps = truncatedInRange(scaled * double(m_fractionGrade), 0, m_scaleGrade * m_fractionGrade);
        m_stepper->setValue(int(steps));
        setSlider(int(steps));
    }
    notePlaceholder();
}

std::optional<double> SpeechValueControls::textFieldAction(double current)
{
    std::optional<double> result;
    if (m_kind == Kind::Rate) {
        const double typed = double(fieldValue());
        // A typed 0 or less is rejected, and the field shows `current` again; the caller gets no
        // value and stores nothing.
        if (typed <= SmallestAccepted) {
            setField(truncatedInRange(current, 0, RateMaximum));
        } else {
            m_stepper->setValue(int(truncatedInRange(typed * double(m_fractionGrade), 0, RateMaximum * m_fractionGrade)));
            setSlider(int(typed));
            result = typed;
        }
    } else {
        // Example: 40 typed with scaleGrade 100 gives 0.4 to store; the stepper and slider move to
        // 40.
        const double fraction = double(fieldValue()) / double(m_scaleGrade);
        if (fraction <= SmallestAccepted) {
            setField(truncatedInRange(current * double(m_scaleGrade), 0, m_scaleGrade));
        } else {
            m_stepper->setValue(int(truncatedInRange(fraction * double(m_scaleGrade * m_fractionGrade), 0,
                                                     m_scaleGrade * m_fractionGrade)));
            setSlider(int(fieldValue()));
            result = fraction;
        }
    }
    notePlaceholder();
    return result;
}

double SpeechValueControls::stepperAction()
{
    // Integer division drops any partial step.
    const long long whole = m_stepper->value() / m_fractionGrade;
    // Editing is ended before setField, so the typed text cannot replace the stepper's value.
    m_field->endEditing();
    setField(whole);
    setSlider(int(whole));
    notePlaceholder();
    // The value is read back from the field, so the stored number is the formatter's reading of
    // the text just written.
    return m_kind == Kind::Rate ? double(fieldValue()) : double(fieldValue()) / double(m_scaleGrade);
}

double SpeechValueControls::sliderAction()
{
    const int position = m_slider->value();
    m_field->endEditing();
    if (m_kind == Kind::Rate)
        m_stepper->setValue(int(std::llround(double(position) * double(m_fractionGrade))));
    else
        m_stepper->setValue(int(position * m_fractionGrade));
    setField(position);
    notePlaceholder();
    return m_kind == Kind::Rate ? double(position) : double(position) / double(m_scaleGrade);
}

void SpeechValueControls::setEnabled(bool enabled)
{
    m_field->setEnabled(enabled);
    m_stepper->setEnabled(enabled);
    m_slider->setEnabled(enabled);
    m_unit->setEnabled(enabled); // the disabled palette greys the unit
}

} // namespace orvane
