/*
 * Gives the archived class chain from the registry (built-in or registered), else the class's own
 * name followed by NSObject.
 */
#include "Coding.h"

#include "CodingRegistry.h"

namespace orvane::platform {

QStringList Coding::classChain() const
{
    const QString name = className();
    const QStringList chain = CodingRegistry::classChain(name);
    return chain.isEmpty() ? QStringList{name, QStringLiteral("NSObject")} : chain;
}

} // namespace orvane::platform
