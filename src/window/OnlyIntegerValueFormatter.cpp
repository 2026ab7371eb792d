/*
 * Checks typed or pasted text for a number field: it must read as a whole number no greater than
 * m_maximum and, when a length cap is set, fit that cap. checkPartialString drives the check. It
 * calls isPartialStringLengthValid, which wraps lengthStep, with a cap that shrinks by one on each
 * pass. It hands back a replaced text only once that text's value fits.
 */
#include "window/OnlyIntegerValueFormatter.h"

#include <QLocale>

namespace orvane {

using platform::Range;

OnlyIntegerValueFormatter::OnlyIntegerValueFormatter(QObject *parent) : FieldFormatter(parent) {}

std::optional<qint64> OnlyIntegerValueFormatter::wholeNumber(const QString &text)
{
    QLocale locale = QLocale::system();
    // Rejecting group separators keeps grouped digits from reading as one number in the user's
    // locale.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const qint64 value = locale.toLongLong(text, &ok);
    if (ok)
        return value;
    // Plain digits read in every locale.
    const qint64 plain = QLocale::c().toLongLong(text, &ok);
    return ok ? std::optional<qint64>(plain) : std::nullopt;
}

bool OnlyIntegerValueFormatter::fits(const QString &text) const
{
    const std::optional<qint64> value = wholeNumber(text);
    // Negative values pass; with no maximum set (0), "5" is refused and only zero or negatives
    // fit.
    return value && *value <= m_maximum;
}

FieldFormatter::Verdict OnlyIntegerValueFormatter::isPartialStringLengthValid(
    const QString &partial, Range proposedSelection, QString *newPartial, Range *newSelection,
    const QString &original, Range originalSelection, uint64_t cap) const
{
    // Works on copies so the caller's text stays untouched; the verdict decides what the
    // out-parameters hold.
    QString string = partial;
    Range selection = proposedSelection;
    const Verdict verdict = lengthStep(string, selection, original, originalSelection, cap);
    if (newPartial)
        *newPartial = string;
    if (newSelection)
        *newSelection = selection;
    return verdict;
}

FieldFormatter::Verdict OnlyIntegerValueFormatter::checkPartialString(QString &partial, Range &proposedSelection,
                                                                      const QString &original,
                                                                      Range originalSelection) const
{
    if (partial.isEmpty())
        return Verdict::Accepted;
    // Without a length cap only the value is checked.
    if (maximumTextLength() == 0)
        return fits(partial) ? Verdict::Accepted : Verdict::Refused;
    QString current = partial;
    Range selection = proposedSelection;
    // Each pass lowers the cap by one: a cap of 3 tries caps 3, 2 and 1, so a cut text that is
    // still too large is tried again under the next smaller cap.
    for (uint64_t pass = 0; pass < maximumTextLength(); ++pass) {
        const uint64_t cap = maximumTextLength() - pass;
        QString next;
        Range nextSelection;
        const Verdict step =
            isPartialStringLengthValid(current, selection, &next, &nextSelection, original, originalSelection, cap);
        // An accepted length leaves only the value to decide.
        if (step == Verdict::Accepted)
            return fits(next) ? Verdict::Accepted : Verdict::Refused;
        // Typing into a full field is refused, whatever the number would be: showing
        // the longer text would break the cap.
        if (step == Verdict::Refused)
            return Verdict::Refused;
        if (fits(next)) {
            partial = next;
            proposedSelection = nextSelection;
            return Verdict::Replaced;
        }
        // An emptied text ends the loop, since nothing shorter is left to try.
        if (next.isEmpty())
            return Verdict::Refused;
        current = next;
        selection = nextSelection;
    }
    // Reached only after every cap down to 1 was tried without a fitting text.
    return Verdict::Refused;
}

} // namespace orvane
