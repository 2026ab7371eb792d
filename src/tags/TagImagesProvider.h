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

    /// The artwork of that resource name ("Tag_Rate_Global", …); null when missing.
    virtual TagArtwork baseImageNamed(const QString &resourceName) const = 0;
    /// The image of a tag class from its artwork, on the 28 × 18 point base size.
    virtual QImage contolTagImageForPDFImage(const TagArtwork &artwork, uint64_t scale, bool needScaleSize,
                                             bool needAddGrade) const = 0;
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
