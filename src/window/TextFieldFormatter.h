#pragma once
// Caps the length of a text field's text (maximumTextLength, 2147483646 until set):
// typing that would pass the cap is refused; a longer text put in at once (a paste,
// or typing over a selection) is cut to the cap.
#include "window/FieldFormatter.h"

#include <QVariant>

namespace orvane {

class TextFieldFormatter : public FieldFormatter {
    Q_OBJECT
public:
    explicit TextFieldFormatter(QObject *parent = nullptr);

    /// The value itself shown as text (a string is shown unchanged).
    QString stringForObjectValue(const QVariant &value) const { return value.toString(); }
    /// The value of a text is the text; always succeeds.
    bool getObjectValue(QVariant *value, const QString &string) const;

    Verdict checkPartialString(QString &partial, platform::Range &proposedSelection, const QString &original,
                               platform::Range originalSelection) const override;
};

} // namespace orvane
