#pragma once
// The directory node made for a directory entry of an archive. Directories that an
// archive implies only through the paths of its entries are plain directory nodes.
// Written to disk, it becomes a folder holding its children (FileWrapper::writeToFile).
#include "platform/foundation/FileWrapper.h"

namespace orvane {

class ZipDirectoryWrapper : public platform::FileWrapper {
public:
    ZipDirectoryWrapper();
};

} // namespace orvane
