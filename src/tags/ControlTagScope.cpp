/*
 * Turns a scope value into its printed name; 0 and any value above 3 print as "LocalEnd".
 */
#include "tags/ControlTagScope.h"

namespace orvane {

QString controlTagScopeName(uint64_t scope)
{
    if (scope == ControlTagScopeGlobal)
        return QStringLiteral("Global");
    if (scope == ControlTagScopeLocalBegin)
        return QStringLiteral("LocalBegin");
    return QStringLiteral("LocalEnd");
}

} // namespace orvane
