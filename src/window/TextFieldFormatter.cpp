/*
 * Treats a text field's value as exactly the typed string, and hands every edit's length check to
 * the base class's lengthStep, with maximumTextLength() as the limit.
 */
#include "window/TextFieldFormatter.h"

namespace orvane {

TextFieldFormatter::TextFieldFormatter(QObject *parent) : FieldFormatter(parent) {}

bool TextFieldFormatter::getObjectValue(QVariant *value, const QString &string) const
{
    // A null value pointer is accepted; the call still reports success.
    if (value)
        *value = string;
    return true;
}

FieldFormatter::Verdict TextFieldFormatter::checkPartialString(QString &partial, platform::Range &proposedSelection,
                                                               const QString &original,
                                                               platform::Range originalSelection) const
{
    return lengthStep(partial, proposedSelection, original, originalSelection, maximumTextLength());
}

} // namespace orvane
