#pragma once
// Entry names of zip archives that may become nodes of a tree and later files on
// disk: relative paths with plain components only.
#include <QString>

namespace orvane {

/// Entry names must not reach outside the tree they are unpacked into.
/// True for a name whose components, split at "/" and at "\", are all non-empty,
/// none is "." or "..", the first is no drive ("C:"), and which holds no NUL.
/// A directory entry's trailing "/" must be cut before the check.
bool isSafeZipEntryName(const QString &name);

} // namespace orvane
