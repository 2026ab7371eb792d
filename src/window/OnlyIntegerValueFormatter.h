#pragma once
// Lets a text field hold only a whole number no longer than maximumTextLength
// characters and not greater than maximum (0 until set). Typing that would break
// either limit is refused; a number put in at once that is too long or too large
// is shortened from the right until it fits both. The empty text is accepted.
// Numbers are read in the user's locale.
#include "window/FieldFormatter.h"

#include <optional>

namespace orvane {

class OnlyIntegerValueFormatter : public FieldFormatter {
    Q_OBJECT
public:
    explicit OnlyIntegerValueFormatter(QObject *parent = nullptr);

    /// The greatest value a field may hold; 0 when none is set.
    qint64 maximum() const { return m_maximum; }
    void setMaximum(qint64 maximum) { m_maximum = maximum; }

    /// The whole number a text reads as in the user's locale; none when it is not one.
    static std::optional<qint64> wholeNumber(const QString &text);

    /// The length step with the cap given as argument; the new text and selection
    /// (each optional) are handed back instead of being written in place: the text
    /// unchanged when it is accepted or refused, the cut text when it is replaced.
    Verdict isPartialStringLengthValid(const QString &partial, platform::Range proposedSelection,
                                       QString *newPartial, platform::Range *newSelection, const QString &original,
                                       platform::Range originalSelection, uint64_t cap) const;

    Verdict checkPartialString(QString &partial, platform::Range &proposedSelection, const QString &original,
                               platform::Range originalSelection) const override;

private:
    bool fits(const QString &text) const;

    qint64 m_maximum = 0;
};

} // namespace orvane
