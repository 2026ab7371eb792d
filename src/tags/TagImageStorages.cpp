#include "tags/TagImageStorages.h"

namespace orvane {

QImage TagImageStorages::find(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &storage : m_storages) {
        const auto it = storage.constFind(key);
        if (it != storage.constEnd())
            return *it;
    }
    return {};
}

QImage TagImageStorages::image(int storage, const QString &key) const
{
    std::lock_guard lock(m_mutex);
    if (storage < 0 || storage >= int(m_storages.size()))
        return {};
    return m_storages[size_t(storage)].value(key);
}

void TagImageStorages::store(int storage, const QString &key, const QImage &image)
{
    std::lock_guard lock(m_mutex);
    if (storage < 0 || storage >= int(m_storages.size()))
        return;
    m_storages[size_t(storage)].insert(key, image);
}

int TagImageStorages::imageCount(int storage) const
{
    std::lock_guard lock(m_mutex);
    if (storage < 0 || storage >= int(m_storages.size()))
        return 0;
    return int(m_storages[size_t(storage)].size());
}

int TagImageStorages::storageIndex(uint64_t scope, bool enabled)
{
    if (scope < 1 || scope > 3)
        return -1;
    return int(2 * (scope - 1)) + (enabled ? 0 : 1);
}

} // namespace orvane
