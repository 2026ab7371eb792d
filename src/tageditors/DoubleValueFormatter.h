#pragma once
// Checks what is typed or pasted into a numeric value field, edit by edit: the
// text must be one number (in the user's locale) not above the maximum, with no
// more fraction digits than allowed and no more characters than the maximum text
// length. A text that is too long is cut to its longest prefix that is such a
// number; when there is none, or the field was already full with nothing
// selected, the edit is refused. The minimum plays no part here: the editors
// refuse too small values when the field's action arrives.
#include "window/FieldFormatter.h"

#include <QLocale>

namespace orvane {

class DoubleValueFormatter : public FieldFormatter {
    Q_OBJECT
public:
    explicit DoubleValueFormatter(QObject *parent = nullptr);

    double maximum() const { return m_maximum; }
    void setMaximum(double maximum) { m_maximum = maximum; }
    double minimum() const { return m_minimum; }
    void setMinimum(double minimum) { m_minimum = minimum; }
    int maximumFractionDigits() const { return m_maximumFractionDigits; }
    void setMaximumFractionDigits(int digits) { m_maximumFractionDigits = digits < 0 ? 0 : digits; }
    /// The locale numbers are read in (the user's by default).
    void setLocale(const QLocale &locale) { m_locale = locale; }

    Verdict checkPartialString(QString &partial, platform::Range &proposedSelection, const QString &original,
                               platform::Range originalSelection) const override;

    /// The whole-number value of a field's text (0 when it holds no number), as a
    /// control reads its integer value.
    long long integerValueOfText(const QString &text) const;

private:
    /// One number filling the whole text.
    bool scan(const QString &text, double *value) const;
    bool fractionFits(double value) const;

    double m_maximum = 1e15;
    double m_minimum = 0;
    int m_maximumFractionDigits = 0;
    QLocale m_locale;
};

} // namespace orvane
