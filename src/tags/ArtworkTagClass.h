#pragma once
// The class object of a tag class whose image is drawn from artwork by scope
// (silence, volume, rate, text mode, skip text, chapter): the enabled image is
// drawn on a cache miss from the scope's artwork and stored in the scope's
// enabled storage; disabled images are derived by ControlTag.
#include "tags/ControlTagClass.h"
#include "tags/TagArtwork.h"
#include "tags/TagImageStorages.h"

#include <QStringList>

#include <functional>
#include <mutex>

namespace orvane {

class TagImagesProvider;

class ArtworkTagClass final : public ControlTagClass {
public:
    using Factory = std::function<std::shared_ptr<ControlTag>()>;

    /// `artwork` names one resource (global-only class, two storages) or three
    /// (global, first, last: six storages).
    ArtworkTagClass(QString name, QStringList artwork, Factory factory);

    std::shared_ptr<ControlTag> create() const override { return m_factory(); }
    bool canBeLocal() const override { return m_artwork.size() == 3; }
    TagImageStorages *imageStorages() const override { return &m_storages; }
    QImage controlTagImageForScaleFactor(uint64_t scale, uint64_t scope, const TagValue &value,
                                         bool needScaleSizeOfImage, bool isTagEnabled) const override;

private:
    QStringList m_artwork;
    Factory m_factory;
    mutable TagImageStorages m_storages;
    // The artwork, loaded from the provider named beside it (reloaded when the
    // program or a test installs another provider).
    mutable std::mutex m_artworkMutex;
    mutable const TagImagesProvider *m_artworkProvider = nullptr;
    mutable QList<TagArtwork> m_baseImages;
};

} // namespace orvane
