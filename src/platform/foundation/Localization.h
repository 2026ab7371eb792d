#pragma once
#include <QString>

namespace orvane::platform {

/// The user-visible text for `key` from the string table; the key itself when
/// the table has no entry for it.
QString localized(const QString &key);

} // namespace orvane::platform
