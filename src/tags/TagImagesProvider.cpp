/*
 * Holds the process-wide image provider as an atomic, non-owning pointer, which setShared replaces
 * and shared reads.
 */
#include "tags/TagImagesProvider.h"

#include <atomic>

namespace orvane {

namespace {
std::atomic<TagImagesProvider *> g_provider{nullptr};
}

TagImagesProvider *TagImagesProvider::shared() { return g_provider.load(); }

void TagImagesProvider::setShared(TagImagesProvider *provider) { g_provider.store(provider); }

} // namespace orvane
