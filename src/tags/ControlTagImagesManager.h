#pragma once
// Drawing of tag badges: the coloured badge of a custom tag (shape by scope,
// fill colour, shading mask and symbol), the badge of a built-in tag class from
// its artwork, the language badge (a flag) and the voice badge (a flag, a
// speech bubble and the first letter of the voice's name), and the colour and
// symbol menus of the custom tag creator.
//
// Class operations only. Artwork is resolution independent (TagArtwork) and
// comes from the application's resources (SVG under :/images); the finished
// images are bitmaps (see TagImageSizing for their size and density). The
// resources, the colour table and the symbol list are loaded once; the tag
// classes cache the finished images (TagImageStorages). Main thread.
//
// The program installs the manager as the tags' image provider at start-up
// (installAsTagImagesProvider); until then tags have no images.
#include "tags/OVVoiceIdentifier.h"
#include "tags/TagArtwork.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvane {

class CustomTagTemplate;
class TagImagesProvider;

class ControlTagImagesManager {
public:
    /// One entry of the colour table: the identifier templates store and its colour.
    struct BackgroundColorInfo {
        QString identifier;
        QColor color;
    };

    /// The colour drawn for a colour identifier that is not in the table.
    static inline const QString DefaultBackgroundColorIdentifier = QStringLiteral("Graphite");
    /// The colour table's resource.
    static inline const QString BackgroundColorsResource = QStringLiteral(":/images/BackgroundColorsOfTagEntity.plist");
    /// Symbol colour types.
    static constexpr uint64_t WhiteSymbols = 1;
    static constexpr uint64_t BlackSymbols = 2;

    // Artwork by resource name: "Tag_Rate_Global" …, the palette's "TagBarRateTag" …
    // (the class's global badge), "CustomTagImageMaskGlobal" …,
    // "SymbolOfCustomTag_<full identifier>", "Tag_Voice_SpeechBubble",
    // "Tag_Language_<locale>_Global" … (through FlagsManager). Null when unknown.
    static TagArtwork artworkNamed(const QString &resourceName);

    /// The shading mask of a badge of that scope; null for a scope other than 1 to 3.
    static TagArtwork tagImageMaskForScope(uint64_t scope);

    // Colour table.
    static QList<BackgroundColorInfo> backgroundColorInfos();
    static QStringList customTagBackgroundColorIdentifiers();
    /// One swatch per identifier, in the same order (each is a small badge in the colour).
    static QList<QImage> customTagBackgroundColorMenuImages();
    /// The colour of the table entry with that identifier; none when it is not in the table.
    static std::optional<QColor> backgroundColorForIdentifier(const QString &identifier);
    /// WhiteSymbols when the colour's grey value is below 0.5 (and for an
    /// identifier that is not in the table), else BlackSymbols.
    static uint64_t colorTypeOfImageSymbolForBackgroundColorIdentifier(const QString &identifier);
    /// The symbol colour type of a colour (grey value below 0.5: white symbols).
    static uint64_t colorTypeOfImageSymbolForColor(const QColor &color);

    // Symbols.
    /// The identifier followed by "_Black" (type 2), "_White" (type 1) or
    /// nothing (other types); a null text when the result is empty.
    static QString fullImageSymbolIdentifierForIdentifier(const QString &identifier, uint64_t colorType);
    /// The 34 symbol identifiers, in menu order.
    static QStringList customTagImageSymbolIdentifiers();
    /// The 68 full identifiers: each symbol's "_Black" then its "_White" form.
    static QStringList allCustomTagImageSymbolIdentifiers();
    /// The symbol artwork in the order of all full identifiers.
    static QList<TagArtwork> customTagClearImageSymbols();
    /// The symbol of a full identifier; null for an identifier not in the list.
    static TagArtwork clearImageSymbolForFullIdentifier(const QString &fullIdentifier);

    /// The aspect-fit ratio of `source` into `target` (1.0 for a zero-sized source).
    static double proportionalScaleOfSize(const QSizeF &source, const QSizeF &target);

    // Custom tag badges.
    /// The badge of a colour and a full symbol identifier. A colour that is not in
    /// the table is drawn in the default colour; an unknown symbol draws none.
    static QImage customTagImageForBackgroundColorIdentifier(const QString &colorIdentifier,
                                                             const QString &fullImageSymbolIdentifier, uint64_t scale,
                                                             uint64_t scope, bool withMultipleRepresentation,
                                                             bool needScaleSize);
    /// The badge of a template's colour and symbol (the symbol's colour by the colour's type).
    static QImage customTagImageForCustomTagTemplate(const CustomTagTemplate &tagTemplate, uint64_t scale,
                                                     uint64_t scope, bool needScaleSize);
    /// The same from the two identifiers, with or without multiple representations.
    static QImage customTagImage(const QString &colorIdentifier, const QString &imageSymbolIdentifier, uint64_t scale,
                                 uint64_t scope, bool needScaleSize, bool withMultipleRepresentation);
    /// The palette image of a template: its global badge at scale 100, for palettes and menus.
    static QImage panelImageForCustomTagTemplate(const CustomTagTemplate &tagTemplate);
    /// The symbol menu of a colour: for each symbol identifier, its global badge on
    /// that colour; `imageSymbolIdentifiers` (when given) receives the identifiers
    /// of the images, in the same order.
    static QList<QImage> customTagImageSymbolForMenuItemsWithBackgroundColorIdentifier(
        const QString &colorIdentifier, QStringList *imageSymbolIdentifiers = nullptr);

    // Tag class badges.
    /// The image of a tag class from its artwork, aspect-fit and centred.
    static QImage contolTagImageForPDFImage(const TagArtwork &artwork, uint64_t scale, bool needScaleSize,
                                            bool needAddGrade);
    /// The language badge: the flag of the locale of the language's default voice
    /// (the undefined-language flag when the language has no voice).
    static QImage languageTagImageForLanguageCode(const QString &languageCode, uint64_t scope, uint64_t scale,
                                                  bool needScaleSize, bool needAddGrade);
    /// The voice badge: the flag of the voice's locale with the first letter of
    /// its name; for a voice that is not installed, the undefined-language flag
    /// and the stored name's first letter in brackets.
    static QImage voiceTagImageForVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier, uint64_t scope,
                                                  uint64_t scale, bool needScaleSize, bool needAddGrade);
    /// The voice badge from its parts: the flag, the speech bubble and the text.
    static QImage voiceTagImageForBackgroundPDFImage(const TagArtwork &flag, const QString &voiceName,
                                                     uint64_t scale, bool needScaleSize, bool needAddGrade,
                                                     bool needAddOffsetForSpeechBubble);

    /// The manager as the tag classes' image provider (one per process).
    static TagImagesProvider &tagImagesProvider();
    /// Makes the manager the image provider of every tag (TagImagesProvider::setShared).
    static void installAsTagImagesProvider();
};

} // namespace orvane
