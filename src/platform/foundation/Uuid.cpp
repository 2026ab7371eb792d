#include "Uuid.h"

#include <QUuid>

namespace orvane::platform {

QString uuidString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace orvane::platform
