/*
 * Each proposed edit is tested against the maximum, the fraction digit count and a length limit
 * that lengthStep applies, starting at the maximum text length and shrinking by one per pass.
 */
#include "tageditors/DoubleValueFormatter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane {

using platform::Range;

DoubleValueFormatter::DoubleValueFormatter(QObject *parent) : FieldFormatter(parent) {}

bool DoubleValueFormatter::scan(const QString &text, double *value) const
{
    bool ok = false;
    // Spaces around the number are ignored. Infinity and NaN are rejected even when the locale
    // parses them.
    const double scanned = m_locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(scanned))
        return false;
    *value = scanned;
    return true;
}

bool DoubleValueFormatter::fractionFits(double value) const
{
    // With 1 fraction digit the scale is 10: 2.5 gives 25 and back 2.5, so it fits; 2.55 gives
    // floor(25.5) = 25, which is 2.5 and not 2.55, so it is refused.
    const double scale = std::pow(10.0, m_maximumFractionDigits);
    return std::floor(value * scale) / scale == value;
}

FieldFormatter::Verdict DoubleValueFormatter::checkPartialString(QString &partial, Range &proposedSelection,
                                                                 const QString &original,
                                                                 Range originalSelection) const
{
    // An empty field is always accepted.
    if (partial.isEmpty())
        return Verdict::Accepted;
    QString text = partial;
    Range selection = proposedSelection;
    // Each pass allows one character less, so a long paste keeps its longest
    // prefix that is an acceptable number.
    for (uint64_t k = 0; k < maximumTextLength(); ++k) {
        const uint64_t limit = maximumTextLength() - k;
        const Verdict length = lengthStep(text, selection, original, originalSelection, limit);
        if (length == Verdict::Refused)
            return Verdict::Refused; // the field was full and nothing was selected
        double value = 0;
        const bool number = scan(text, &value) && value <= m_maximum;
        if (length == Verdict::Accepted)
            return number && fractionFits(value) ? Verdict::Accepted : Verdict::Refused;
        if (number) {
            if (!fractionFits(value))
                return Verdict::Refused;
            partial = text;
            proposedSelection = selection;
            return Verdict::Replaced;
        }
        if (text.isEmpty())
            return Verdict::Refused;
    }
    // The loop runs only when the maximum text length is above zero. With a limit of zero, any
    // non-empty text reaches this line and is accepted.
    return maximumTextLength() == 0 ? Verdict::Accepted : Verdict::Refused;
}

long long DoubleValueFormatter::integerValueOfText(const QString &text) const
{
    double value = 0;
    if (!scan(text, &value))
        return 0;
    // Truncated toward zero and kept inside the integer range before converting.
    const double limit = double(std::numeric_limits<int>::max());
    // For example, 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
    return (long long)std::trunc(std::clamp(value, -limit, limit));
}

} // namespace orvane
