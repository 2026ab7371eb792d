#include "Shadow.h"
// Shadow is a plain value; this file keeps the one-class-per-file-pair layout.
