#pragma once
// The image cache of one tag class: a fixed list of dictionaries from image key
// to image, made once per process and never emptied. For scope s (1 to 3) the
// enabled images live in storage 2·(s−1) and the disabled ones in 2·(s−1)+1;
// global-only classes have two storages. Thread-safe.
#include <QHash>
#include <QImage>
#include <QString>

#include <mutex>
#include <vector>

namespace orvane {

class TagImageStorages {
public:
    explicit TagImageStorages(int count) : m_storages(count > 0 ? count : 0) {}
    TagImageStorages(const TagImageStorages &) = delete;
    TagImageStorages &operator=(const TagImageStorages &) = delete;

    int count() const { return int(m_storages.size()); }
    /// The image stored under key in the first storage that has one; null otherwise.
    QImage find(const QString &key) const;
    /// The image under key in one storage; null when absent or out of range.
    QImage image(int storage, const QString &key) const;
    /// Stores the image; an index out of range does nothing.
    void store(int storage, const QString &key, const QImage &image);
    /// Number of images in one storage (0 when out of range).
    int imageCount(int storage) const;

    /// Index of the enabled (or disabled) storage of a scope; -1 for scopes other than 1 to 3.
    static int storageIndex(uint64_t scope, bool enabled);

private:
    mutable std::mutex m_mutex;
    std::vector<QHash<QString, QImage>> m_storages;
};

} // namespace orvane
