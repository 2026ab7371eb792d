/*
 * Keeps every hold as an entry of one function-local static list, so a reason disabled twice needs
 * two enables before the list empties again.
 */
#include "AutomaticTermination.h"

namespace orvane {

namespace {
QStringList &holds()
{
    static QStringList list;
    return list;
}
} // namespace

void AutomaticTermination::disable(const QString &reason) { holds().append(reason); }

void AutomaticTermination::enable(const QString &reason) { holds().removeOne(reason); }

bool AutomaticTermination::isDisabled() { return !holds().isEmpty(); }

QStringList AutomaticTermination::reasons() { return holds(); }

} // namespace orvane
