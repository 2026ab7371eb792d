/*
 * Only sets the node kind to Directory; everything else is the base FileWrapper's.
 */
#include "ZipDirectoryWrapper.h"

namespace orvane {

ZipDirectoryWrapper::ZipDirectoryWrapper() : FileWrapper(Kind::Directory) {}

} // namespace orvane
