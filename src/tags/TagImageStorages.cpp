/*
 * Implements the per-class image cache as a vector of hashes behind one mutex, with a clock that
 * stamps each store and hit. An image counts as in use while a copy outside the cache shares its
 * pixels, which QImage::isDetached reveals. dropUnused always runs with the mutex already held. It
 * is called from store, from noteLookup after LookupsPerSweep lookups, and from purgeUnused with a
 * zero reserve.
 */
#include "tags/TagImageStorages.h"

#include <algorithm>

namespace orvane {

QImage TagImageStorages::find(const QString &key)
{
    std::lock_guard lock(m_mutex);
    QImage found;
    // Storages are searched in index order, so when two storages hold the same key the lower index
    // wins; for one scope, that is the enabled image before the disabled one.
    for (const auto &storage : m_storages) {
        const auto it = storage.constFind(key);
        if (it != storage.constEnd()) {
            // lastUse is mutable, so a hit can restamp the entry through a const iterator without
            // detaching the hash.
            it->lastUse = ++m_clock;
            // The returned copy shares the pixels, so the entry counts as in use while the caller
            // keeps it.
            found = it->image;
            break;
        }
    }
    // A miss counts toward the next sweep too.
    noteLookup();
    return found;
}

QImage TagImageStorages::image(int storage, const QString &key)
{
    std::lock_guard lock(m_mutex);
    if (storage < 0 || storage >= int(m_storages.size()))
        return {};
    const auto &images = m_storages[size_t(storage)];
    const auto it = images.constFind(key);
    QImage found;
    if (it != images.constEnd()) {
        it->lastUse = ++m_clock;
        found = it->image;
    }
    noteLookup();
    return found;
}

void TagImageStorages::noteLookup()
{
    // Tags that take a new image find it here; the images they let go of are
    // dropped every so often, also when nothing new is drawn.
    if (++m_lookupsSinceSweep < LookupsPerSweep)
        return;
    // m_mutex is already held by find or image; dropUnused resets the counter.
    dropUnused(UnusedReserve, UnusedReserveBytes);
}

void TagImageStorages::store(int storage, const QString &key, const QImage &image)
{
    std::lock_guard lock(m_mutex);
    if (storage < 0 || storage >= int(m_storages.size()))
        return;
    // insert replaces any image already under that key, and the replaced image leaves the cache at
    // once.
    m_storages[size_t(storage)].insert(key, Entry{image, ++m_clock});
    // The new entry has the newest stamp, so if nobody else holds it, it is the first one kept
    // within the reserve, unless it alone exceeds the byte limit.
    dropUnused(UnusedReserve, UnusedReserveBytes);
}

int TagImageStorages::imageCount(int storage) const
{
    std::lock_guard lock(m_mutex);
    if (storage < 0 || storage >= int(m_storages.size()))
        return 0;
    return int(m_storages[size_t(storage)].size());
}

int TagImageStorages::totalImageCount() const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const auto &storage : m_storages)
        count += int(storage.size());
    return count;
}

int TagImageStorages::imagesInUse() const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const auto &storage : m_storages)
        count += int(std::count_if(storage.begin(), storage.end(), [](const Entry &e) { return e.inUse(); }));
    return count;
}

qsizetype TagImageStorages::unusedBytes() const
{
    std::lock_guard lock(m_mutex);
    qsizetype bytes = 0;
    for (const auto &storage : m_storages)
        for (const Entry &entry : storage)
            if (!entry.inUse())
                bytes += entry.image.sizeInBytes();
    return bytes;
}

void TagImageStorages::purgeUnused()
{
    std::lock_guard lock(m_mutex);
    dropUnused(0, 0);
}

void TagImageStorages::dropUnused(int reserve, qsizetype reserveBytes)
{
    // Resetting here means a store also restarts the lookup count.
    m_lookupsSinceSweep = 0;
    struct Unused {
        uint64_t lastUse;
        size_t storage;
        QString key;
        qsizetype bytes;
    };
    std::vector<Unused> unused;
    for (size_t i = 0; i < m_storages.size(); ++i)
        for (auto it = m_storages[i].cbegin(); it != m_storages[i].cend(); ++it)
            if (!it->inUse())
                unused.push_back({it->lastUse, i, it.key(), it->image.sizeInBytes()});
    // Keep the most recently used ones within the reserve; drop the rest.
    std::sort(unused.begin(), unused.end(), [](const Unused &a, const Unused &b) { return a.lastUse > b.lastUse; });
    int kept = 0;
    qsizetype keptBytes = 0;
    for (const Unused &entry : unused) {
        // Entries are taken newest first against both limits. Once 8 are kept, every older one
        // goes. An image larger than what is left of the 512 KiB is dropped, yet an older, smaller
        // one can still fit after it.
        if (kept < reserve && keptBytes + entry.bytes <= reserveBytes) {
            ++kept;
            keptBytes += entry.bytes;
            continue;
        }
        // Removal happens only after the scan, so no hash is changed while its iterators are in
        // use.
        m_storages[entry.storage].remove(entry.key);
    }
}

int TagImageStorages::storageIndex(uint64_t scope, bool enabled)
{
    if (scope < 1 || scope > 3)
        return -1;
    // Scope 1 maps to 0 and 1, scope 2 to 2 and 3, scope 3 to 4 and 5, with the enabled image
    // first.
    return int(2 * (scope - 1)) + (enabled ? 0 : 1);
}

} // namespace orvane
