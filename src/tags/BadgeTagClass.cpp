/*
 * Makes badge images whose look depends on the tag's value. The cache key is the base key plus a
 * suffix computed from the value, so different values never share a cached image. When the base
 * lookup finds no enabled image, the supplied draw function makes one, and it is stored in the
 * scope's enabled storage.
 */
#include "tags/BadgeTagClass.h"

namespace orvane {

BadgeTagClass::BadgeTagClass(QString name, Factory factory, KeySuffix keySuffix, Draw draw)
    : ControlTagClass(std::move(name)), m_factory(std::move(factory)), m_keySuffix(std::move(keySuffix)),
      m_draw(std::move(draw))
{
}

QString BadgeTagClass::stringKeyOfImageForScaleFactor(uint64_t scale, uint64_t scope, const TagValue &value,
                                                      bool needScaleSizeOfImage, bool isTagEnabled) const
{
    // Without the suffix, two tags of one class and scope but different values would read each
    // other's cached badge.
    return ControlTagClass::stringKeyOfImageForScaleFactor(scale, scope, value, needScaleSizeOfImage, isTagEnabled)
        + m_keySuffix(value);
}

QImage BadgeTagClass::controlTagImageForScaleFactor(uint64_t scale, uint64_t scope, const TagValue &value,
                                                    bool needScaleSizeOfImage, bool isTagEnabled) const
{
    QImage image =
        ControlTagClass::controlTagImageForScaleFactor(scale, scope, value, needScaleSizeOfImage, isTagEnabled);
    if (!image.isNull() || !isTagEnabled)
        return image;
    // A negative index means the scope has no enabled storage, so nothing is drawn.
    const int storage = TagImageStorages::storageIndex(scope, true);
    if (storage < 0)
        return {};
    // The grade flag is true only below GradeScaleLimit: scale 200 passes true, while 300 and
    // above pass false.
    image = m_draw(value, scope, scale, needScaleSizeOfImage, scale < GradeScaleLimit);
    if (!image.isNull())
        m_storages.store(storage, stringKeyOfImageForScaleFactor(scale, scope, value, needScaleSizeOfImage, true),
                         image);
    return image;
}

} // namespace orvane
