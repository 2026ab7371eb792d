/*
 * Draws the enabled image of an artwork-based tag class when the base class lookup returns
 * nothing. The tag's scope picks both the artwork resource and the enabled storage. The artwork is
 * loaded lazily from the current shared provider under a mutex and reloaded whenever the provider
 * changes. A drawn image is stored under the enabled key of that storage. Disabled lookups and
 * non-null base results are returned as the base class gives them.
 */
#include "tags/ArtworkTagClass.h"

#include "tags/ControlTag.h"
#include "tags/TagImagesProvider.h"

namespace orvane {

// Three artwork names (global, first, last) give six storages; any other count gives two.
ArtworkTagClass::ArtworkTagClass(QString name, QStringList artwork, Factory factory)
    : ControlTagClass(std::move(name)), m_artwork(std::move(artwork)), m_factory(std::move(factory)),
      m_storages(m_artwork.size() == 3 ? 6 : 2)
{
}

QImage ArtworkTagClass::controlTagImageForScaleFactor(uint64_t scale, uint64_t scope, const TagValue &value,
                                                      bool needScaleSizeOfImage, bool isTagEnabled) const
{
    QImage image =
        ControlTagClass::controlTagImageForScaleFactor(scale, scope, value, needScaleSizeOfImage, isTagEnabled);
    if (!image.isNull() || !isTagEnabled)
        return image;
    const TagImagesProvider *provider = TagImagesProvider::shared();
    if (!provider)
        return {};
    // Global-only classes draw their one artwork for every scope.
    const qsizetype artworkIndex = canBeLocal() ? qsizetype(scope) - 1 : 0;
    const int storage = canBeLocal() ? TagImageStorages::storageIndex(scope, true) : 0;
    // For a class that can be local, scope 1 to 3 maps to artwork 0 to 2 (scope 3 → index 2);
    // scope 0 gives -1 and is refused here, as is a negative storage index.
    if (artworkIndex < 0 || artworkIndex >= m_artwork.size() || storage < 0)
        return {};
    TagArtwork artwork;
    {
        std::lock_guard lock(m_artworkMutex);
        // The list is rebuilt from every name, so m_baseImages has the same size as m_artwork and
        // at(artworkIndex) stays in range once the bounds check above passes.
        if (m_artworkProvider != provider) {
            m_baseImages.clear();
            for (const QString &name : m_artwork)
                m_baseImages << provider->artworkNamed(name);
            m_artworkProvider = provider;
        }
        artwork = m_baseImages.at(artworkIndex);
    }
    image = provider->contolTagImageForArtwork(artwork, scale, needScaleSizeOfImage, false);
    // Only a non-null image is stored, and always under the enabled key, matching the storage
    // picked for the enabled case.
    if (!image.isNull())
        m_storages.store(storage, stringKeyOfImageForScaleFactor(scale, scope, value, needScaleSizeOfImage, true),
                         image);
    return image;
}

} // namespace orvane
