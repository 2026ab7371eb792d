/*
 * Keeps the process's provider pointer in an atomic; setShared stores it, shared reads it, and
 * neither owns it.
 */
#include "tags/TagVoicesProvider.h"

#include <atomic>

namespace orvane {

namespace {
std::atomic<TagVoicesProvider *> g_provider{nullptr};
}

TagVoicesProvider *TagVoicesProvider::shared() { return g_provider.load(); }

void TagVoicesProvider::setShared(TagVoicesProvider *provider) { g_provider.store(provider); }

} // namespace orvane
