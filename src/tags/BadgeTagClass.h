#pragma once
// The class object of a tag class whose image is a badge drawn from the tag's
// value (voice, language): the image key adds value parts to the base key, and
// the enabled image is drawn on a cache miss and stored in the scope's enabled
// storage (six storages).
#include "tags/ControlTagClass.h"
#include "tags/TagImageStorages.h"

#include <functional>

namespace orvane {

class BadgeTagClass final : public ControlTagClass {
public:
    using Factory = std::function<std::shared_ptr<ControlTag>()>;
    /// The text appended to the base key for a value.
    using KeySuffix = std::function<QString(const TagValue &value)>;
    /// Draws the badge (value, scope, scale, need-scale-size, need-add-grade).
    using Draw = std::function<QImage(const TagValue &value, uint64_t scope, uint64_t scale, bool needScaleSize,
                                      bool needAddGrade)>;

    BadgeTagClass(QString name, Factory factory, KeySuffix keySuffix, Draw draw);

    std::shared_ptr<ControlTag> create() const override { return m_factory(); }
    TagImageStorages *imageStorages() const override { return &m_storages; }
    QString stringKeyOfImageForScaleFactor(uint64_t scale, uint64_t scope, const TagValue &value,
                                           bool needScaleSizeOfImage, bool isTagEnabled) const override;
    QImage controlTagImageForScaleFactor(uint64_t scale, uint64_t scope, const TagValue &value,
                                         bool needScaleSizeOfImage, bool isTagEnabled) const override;

    /// Badges get four times the pixel density below this scale.
    static constexpr uint64_t GradeScaleLimit = 300;

private:
    Factory m_factory;
    KeySuffix m_keySuffix;
    Draw m_draw;
    mutable TagImageStorages m_storages{6};
};

} // namespace orvane
