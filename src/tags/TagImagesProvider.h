#pragma once
// What the tag classes ask of the tag image drawing: the artwork by name and the
// drawing operations. The program installs ControlTagImagesManager once per
// process; tests set a double. Without one, every image is null (tags then have
// no image).
#include "tags/ControlTagScope.h"
#include "tags/OVVoiceIdentifier.h"
#include "tags/TagArtwork.h"

#include <QImage>
#include <QString>

namespace orvane {

class TagImagesProvider {
public:
    virtual ~TagImagesProvider() = default;

    /// The artwork of that resource name ("Tag_Rate_Global", …) as a bitmap; null when missing.
    virtual QImage baseImageNamed(const QString &resourceName) const = 0;
    /// The image of a tag class from a bitmap of its artwork, on the 28 × 18 point base size.
    virtual QImage contolTagImageForPDFImage(const QImage &artwork, uint64_t scale, bool needScaleSize,
                                             bool needAddGrade) const = 0;
    /// The artwork of that resource name, drawable at any size (the tag classes
    /// use this form). By default the bitmap of baseImageNamed.
    virtual TagArtwork artworkNamed(const QString &resourceName) const
    {
        return TagArtwork::fromImage(baseImageNamed(resourceName), resourceName);
    }
    /// The image of a tag class from its artwork. By default the bitmap form with
    /// the artwork's bitmap (or the artwork drawn at two pixels per point).
    virtual QImage contolTagImageForArtwork(const TagArtwork &artwork, uint64_t scale, bool needScaleSize,
                                            bool needAddGrade) const
    {
        return contolTagImageForPDFImage(artwork.bitmap().isNull() ? artwork.toImage(2.0) : artwork.bitmap(), scale,
                                         needScaleSize, needAddGrade);
    }
    /// The language badge.
    virtual QImage languageTagImageForLanguageCode(const QString &languageCode, uint64_t scope, uint64_t scale,
                                                   bool needScaleSize, bool needAddGrade) const = 0;
    /// The voice badge.
    virtual QImage voiceTagImageForVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier, uint64_t scope,
                                                   uint64_t scale, bool needScaleSize, bool needAddGrade) const = 0;
    /// The badge of a custom tag (template colour and symbol identifiers, either
    /// may be null); the palette image is scale 100, scope 1 with multiple
    /// representations. Null by default.
    virtual QImage customTagImage(const QString &backgroundColorIdentifier, const QString &imageSymbolIdentifier,
                                  uint64_t scale, uint64_t scope, bool needScaleSize,
                                  bool withMultipleRepresentation) const
    {
        return {};
    }

    /// The provider of the process (null until one is set). Not owned.
    static TagImagesProvider *shared();
    static void setShared(TagImagesProvider *provider);
};

} // namespace orvane
