#pragma once
// The image cache of one tag class: a fixed list of dictionaries from image key
// to image. For scope s (1 to 3) the enabled images live in storage 2·(s−1) and
// the disabled ones in 2·(s−1)+1; global-only classes have two storages.
//
// The cache is bounded by what is in use: an image is in use while a tag's cell,
// a palette entry or anyone else still holds a copy of it (images share their
// pixels). Each time an image is stored, and every LookupsPerSweep lookups,
// images that only the cache still holds are dropped, except the few most
// recently used ones (at most UnusedReserve images and UnusedReserveBytes
// bytes), so a palette that asks again without keeping its images, or a scale
// switched back and forth, does not redraw every time. Thread-safe; tags draw
// on the main thread.
#include <QHash>
#include <QImage>
#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

namespace orvane {

class TagImageStorages {
public:
    static constexpr int UnusedReserve = 8;
    static constexpr qsizetype UnusedReserveBytes = 512 * 1024;
    /// Lookups between two sweeps when nothing is stored.
    static constexpr int LookupsPerSweep = 256;

    explicit TagImageStorages(int count) : m_storages(count > 0 ? count : 0) {}
    TagImageStorages(const TagImageStorages &) = delete;
    TagImageStorages &operator=(const TagImageStorages &) = delete;

    int count() const { return int(m_storages.size()); }
    /// The image stored under key in the first storage that has one; null otherwise.
    QImage find(const QString &key);
    /// The image under key in one storage; null when absent or out of range.
    QImage image(int storage, const QString &key);
    /// Stores the image, then drops the images no longer in use beyond the
    /// reserve; an index out of range does nothing.
    void store(int storage, const QString &key, const QImage &image);
    /// Number of images in one storage (0 when out of range).
    int imageCount(int storage) const;

    /// Images in all storages, and how many of them are in use.
    int totalImageCount() const;
    int imagesInUse() const;
    /// Bytes of pixels held by images that only the cache holds.
    qsizetype unusedBytes() const;
    /// Drops every image that is not in use.
    void purgeUnused();

    /// Index of the enabled (or disabled) storage of a scope; -1 for scopes other than 1 to 3.
    static int storageIndex(uint64_t scope, bool enabled);

private:
    struct Entry {
        QImage image;
        mutable uint64_t lastUse = 0;
        bool inUse() const { return !image.isDetached(); }
    };

    void noteLookup();
    void dropUnused(int reserve, qsizetype reserveBytes);

    mutable std::mutex m_mutex;
    uint64_t m_clock = 0;
    int m_lookupsSinceSweep = 0;
    std::vector<QHash<QString, Entry>> m_storages;
};

} // namespace orvane
