#include "Range.h"
// Range is header-only; this file keeps the one-class-per-file-pair layout.
