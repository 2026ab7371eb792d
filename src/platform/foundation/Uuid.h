#pragma once
#include <QString>

namespace orvane::platform {

/// A new random (version 4) UUID as upper-case text in the 8-4-4-4-12 form,
/// e.g. "0F9C2A4E-6B1D-4C3A-9E2F-7A8B9C0D1E2F".
QString uuidString();

} // namespace orvane::platform
