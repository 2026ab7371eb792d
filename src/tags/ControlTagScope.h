#pragma once
#include <QString>

#include <cstdint>

namespace orvane {

/// The scope of a control tag.
enum ControlTagScope : uint64_t {
    /// Only a bare tag before a subclass sets its scope; no stored tag has it.
    ControlTagScopeNone = 0,
    /// Holds from its place onwards, until another tag of its kind.
    ControlTagScopeGlobal = 1,
    /// Opening tag of a local pair.
    ControlTagScopeLocalBegin = 2,
    /// Closing tag of a local pair.
    ControlTagScopeLocalEnd = 3,
};

/// "Global", "LocalBegin" or "LocalEnd" (every value other than 1 and 2 prints as "LocalEnd").
QString controlTagScopeName(uint64_t scope);

} // namespace orvane
