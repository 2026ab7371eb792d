/*
 * Draws and caches the artwork and bitmaps of tag badges: the scope masks, the badges of built-in
 * tag classes, the black and white custom-tag symbols, the custom-tag colour table with its menu
 * swatches, and the flag-and-speech-bubble images of voice and language tags. All caches live in
 * one State guarded by a recursive mutex, because public functions call one another while holding
 * it. Resource names are resolved by artworkNamed, which dispatches on name prefixes, and bitmaps
 * are made through TagImageSizing with a painter callback. ManagerTagImagesProvider exposes these
 * functions as the shared TagImagesProvider once installAsTagImagesProvider is called.
 */
#include "tags/ControlTagImagesManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "tags/CustomTagTemplate.h"
#include "tags/FlagsManager.h"
#include "tags/TagBadgeArtwork.h"
#include "tags/TagImageSizing.h"
#include "tags/TagImagesProvider.h"
#include "tags/TagVoicesProvider.h"

#include <QHash>
#include <QPainter>

#include <array>
#include <mutex>

namespace orvane {

namespace {

// Suffixes of full symbol identifiers. The symbol colour that suits a background is picked by
// colorTypeOfImageSymbolForColor.
const QString BlackSuffix = QStringLiteral("_Black");
const QString WhiteSuffix = QStringLiteral("_White");
// Resource names beginning with this prefix are resolved to symbols by artworkNamed; the rest of
// such a name is a full symbol identifier.
const QString SymbolResourcePrefix = QStringLiteral("SymbolOfCustomTag_");
const QString MaskResourcePrefix = QStringLiteral("CustomTagImageMask");
const QString SpeechBubbleResource = QStringLiteral("Tag_Voice_SpeechBubble");
const QColor BlackSymbolColor(0x1d, 0x1d, 0x1f);
const QColor WhiteSymbolColor(0xff, 0xff, 0xff);

// Symbols in menu order: an icon of resources/images/symbols, or a text.
struct SymbolDefinition {
    const char *identifier;
    const char *icon; // file base name, or null for a text symbol
    const char *text;
};

// The order of this table fixes the menu order and the index layout of symbols(): entry k gives
// indexes 2k (black) and 2k+1 (white).
constexpr std::array<SymbolDefinition, 34> Symbols{{
    {"Check_ImageIdentifier", "Check", nullptr},     {"Heart_ImageIdentifier", "Heart", nullptr},
    {"Info_ImageIdentifier", "Info", nullptr},       {"iTunes_ImageIdentifier", "iTunes", nullptr},
    {"Message_ImageIdentifier", "Message", nullptr}, {"Pencil_ImageIdentifier", "Pencil", nullptr},
    {"People_ImageIdentifier", "People", nullptr},   {"Plus_ImageIdentifier", "Plus", nullptr},
    {"Rate_ImageIdentifier", "Rate", nullptr},       {"Silence_ImageIdentifier", "Silence", nullptr},
    {"Volume_ImageIdentifier", "Volume", nullptr},   {"Male_ImageIdentifier", "Male", nullptr},
    {"Female_ImageIdentifier", "Female", nullptr},   {"Girl_ImageIdentifier", "Girl", nullptr},
    {"Boy_ImageIdentifier", "Boy", nullptr},         {"1_ImageIdentifier", nullptr, "1"},
    {"2_ImageIdentifier", nullptr, "2"},             {"3_ImageIdentifier", nullptr, "3"},
    {"4_ImageIdentifier", nullptr, "4"},             {"5_ImageIdentifier", nullptr, "5"},
    {"6_ImageIdentifier", nullptr, "6"},             {"7_ImageIdentifier", nullptr, "7"},
    {"8_ImageIdentifier", nullptr, "8"},             {"9_ImageIdentifier", nullptr, "9"},
    {"10_ImageIdentifier", nullptr, "10"},           {"A_ImageIdentifier", nullptr, "A"},
    {"B_ImageIdentifier", nullptr, "B"},             {"C_ImageIdentifier", nullptr, "C"},
    {"D_ImageIdentifier", nullptr, "D"},             {"E_ImageIdentifier", nullptr, "E"},
    {"F_ImageIdentifier", nullptr, "F"},             {"123_ImageIdentifier", nullptr, "123"},
    {"Abc_ImageIdentifier", nullptr, "Abc"},         {"T_ImageIdentifier", nullptr, "T"},
}};

// The badges of the built-in tag classes: one colour per class and a white icon.
struct ClassArtworkDefinition {
    const char *prefix;
    QRgb color;
    const char *icon;
};

// Each prefix is followed by a scope suffix from ScopeSuffixes to form a full name, such as
// "Tag_Rate_Global".
constexpr std::array<ClassArtworkDefinition, 6> ClassArtwork{{
    {"Tag_Rate_", 0xffe67e22, ":/images/symbols/Rate.svg"},
    {"Tag_Volume_", 0xff2e86de, ":/images/symbols/Volume.svg"},
    {"Tag_Silence_", 0xff16a085, ":/images/symbols/Silence.svg"},
    {"Tag_Text_", 0xff8e44ad, ":/images/classes/Text.svg"},
    {"Tag_DoNotRead_", 0xffc0392b, ":/images/classes/DoNotRead.svg"},
    {"Tag_Chapter_", 0xff2f9e57, ":/images/classes/Chapter.svg"},
}};

// The position in this array plus one is the scope number: Global 1, First 2, Last 3.
const std::array<QString, 3> ScopeSuffixes{QStringLiteral("Global"), QStringLiteral("First"), QStringLiteral("Last")};

// Everything loaded once: the resources are fixed, so these never grow past
// their first fill.
struct State {
    // Recursive because locked functions call other locking ones, for example classArtwork calling
    // tagImageMaskForScope under artworkNamed's lock.
    std::recursive_mutex mutex;
    bool masksLoaded = false;
    std::array<TagArtwork, 3> masks;
    // The optionals tell "not loaded yet" apart from "loaded but empty". An unreadable colour
    // table is stored as an empty list and is not read again.
    std::optional<QList<ControlTagImagesManager::BackgroundColorInfo>> colorTable;
    std::optional<QList<QImage>> swatches;
    std::optional<QList<TagArtwork>> symbols;
    // Holds only names that resolved to a badge; misses are not cached and are worked out again on
    // each request.
    QHash<QString, TagArtwork> classArtwork;
    std::optional<TagArtwork> speechBubble;
};

State &state()
{
    static State instance;
    return instance;
}

// Maps "First" to 2, for example. Any unknown suffix gives 0, which callers treat as no artwork.
uint64_t scopeOfSuffix(const QString &suffix)
{
    for (size_t i = 0; i < ScopeSuffixes.size(); ++i)
        if (suffix == ScopeSuffixes[i])
            return uint64_t(i + 1);
    return 0;
}

QList<ControlTagImagesManager::BackgroundColorInfo> loadColorTable()
{
    QList<ControlTagImagesManager::BackgroundColorInfo> table;
    const auto list = platform::PropertyList::readFile(ControlTagImagesManager::BackgroundColorsResource);
    if (!list || !list->isArray()) {
        OV_LOG(QStringLiteral("The colour table of custom tags could not be read."));
        return table;
    }
    for (const platform::PropertyList &entry : list->toArray()) {
        const QString identifier = entry.value(QStringLiteral("Identifier")).toString();
        const platform::PropertyList components = entry.value(QStringLiteral("BackgroundColor"));
        // Entries without an identifier or without exactly four colour components are skipped
        // rather than failing the whole table.
        if (identifier.isEmpty() || components.size() != 4)
            continue;
        // Each component is clamped to 0…1 before building the colour, so out-of-range numbers in
        // the file cannot produce an invalid QColor.
        const auto component = [&](int i) { return std::clamp(components.at(i).toNumber(), 0.0, 1.0); };
        table.append({identifier, QColor::fromRgbF(float(component(0)), float(component(1)), float(component(2)),
                                                   float(component(3)))});
    }
    return table;
}

TagArtwork makeSymbol(const SymbolDefinition &symbol, bool white)
{
    // For example, the heart symbol in white becomes
    // "SymbolOfCustomTag_Heart_ImageIdentifier_White", the same name artworkNamed later resolves
    // back to this symbol.
    const QString name = SymbolResourcePrefix + QLatin1String(symbol.identifier) + (white ? WhiteSuffix : BlackSuffix);
    const QColor colour = white ? WhiteSymbolColor : BlackSymbolColor;
    if (symbol.icon)
        return TagBadgeArtwork::iconSymbol(
            name, QStringLiteral(":/images/symbols/%1.svg").arg(QLatin1String(symbol.icon)), colour);
    return TagBadgeArtwork::textSymbol(name, QString::fromLatin1(symbol.text), colour);
}

// Takes no lock of its own: every caller holds the state mutex first. The list is filled once with
// 68 entries, a black and a white symbol for each definition.
const QList<TagArtwork> &symbols()
{
    State &s = state();
    if (!s.symbols) {
        QList<TagArtwork> list;
        for (const SymbolDefinition &symbol : Symbols) {
            list << makeSymbol(symbol, false) << makeSymbol(symbol, true);
        }
        s.symbols = list;
    }
    return *s.symbols;
}

TagArtwork classArtwork(const QString &name)
{
    State &s = state();
    if (const auto it = s.classArtwork.constFind(name); it != s.classArtwork.cend())
        return *it;
    for (const ClassArtworkDefinition &definition : ClassArtwork) {
        const QLatin1String prefix(definition.prefix);
        if (!name.startsWith(prefix))
            continue;
        // For "Tag_Volume_Last" the suffix is "Last", so scope 3. A matching prefix with an
        // unknown suffix returns null immediately without trying other prefixes.
        const uint64_t scope = scopeOfSuffix(name.mid(prefix.size()));
        if (scope == 0)
            return {};
        const TagArtwork icon = TagBadgeArtwork::iconSymbol(name, QLatin1String(definition.icon), WhiteSymbolColor);
        // The white icon is drawn inside a badge of the class colour, shaped by the mask of the
        // scope.
        const TagArtwork badge = TagBadgeArtwork::badge(name, scope, QColor::fromRgba(definition.color),
                                                        ControlTagImagesManager::tagImageMaskForScope(scope), icon);
        s.classArtwork.insert(name, badge);
        return badge;
    }
    return {};
}

// The first character of a name (a whole code point), in upper case.
QString firstLetter(const QString &name)
{
    if (name.isEmpty())
        return {};
    // A name starting with a surrogate pair keeps both code units, so a character outside the
    // basic plane is not cut in half.
    const qsizetype length = name.size() > 1 && name.at(0).isHighSurrogate() && name.at(1).isLowSurrogate() ? 2 : 1;
    return name.left(length).toUpper();
}

// Forwards each provider call to the static functions of ControlTagImagesManager, so other code
// can reach them through the TagImagesProvider interface.
class ManagerTagImagesProvider final : public TagImagesProvider {
public:
    TagArtwork artworkNamed(const QString &name) const override { return ControlTagImagesManager::artworkNamed(name); }
    QImage contolTagImageForArtwork(const TagArtwork &artwork, uint64_t scale, bool needScaleSize,
                                    bool needAddGrade) const override
    {
        return ControlTagImagesManager::contolTagImageForPDFImage(artwork, scale, needScaleSize, needAddGrade);
    }
    // Bitmap forms, for callers that hold bitmaps: the artwork at the finest
    // density a tag image uses.
    QImage baseImageNamed(const QString &name) const override
    {
        // Vector artwork is rasterised at density 16, enough for any tag image size, before the
        // caller receives a bitmap.
        return ControlTagImagesManager::artworkNamed(name).toImage(MaxArtworkDensity);
    }
    QImage contolTagImageForPDFImage(const QImage &artwork, uint64_t scale, bool needScaleSize,
                                     bool needAddGrade) const override
    {
        // A bitmap is wrapped back into artwork so both overloads share one drawing path.
        return ControlTagImagesManager::contolTagImageForPDFImage(TagArtwork::fromImage(artwork), scale,
                                                                  needScaleSize, needAddGrade);
    }

private:
    static constexpr double MaxArtworkDensity = 16.0;
    // These overrides are private here but stay callable through a TagImagesProvider reference,
    // the way the shared provider is reached.
    QImage languageTagImageForLanguageCode(const QString &code, uint64_t scope, uint64_t scale, bool needScaleSize,
                                           bool needAddGrade) const override
    {
        return ControlTagImagesManager::languageTagImageForLanguageCode(code, scope, scale, needScaleSize,
                                                                        needAddGrade);
    }
    QImage voiceTagImageForVoiceIdentifier(const OVVoiceIdentifierPtr &voice, uint64_t scope, uint64_t scale,
                                           bool needScaleSize, bool needAddGrade) const override
    {
        return ControlTagImagesManager::voiceTagImageForVoiceIdentifier(voice, scope, scale, needScaleSize,
                                                                        needAddGrade);
    }
    QImage customTagImage(const QString &colour, const QString &symbol, uint64_t scale, uint64_t scope,
                          bool needScaleSize, bool multiple) const override
    {
        return ControlTagImagesManager::customTagImage(colour, symbol, scale, scope, needScaleSize, multiple);
    }
};

} // namespace

TagArtwork ControlTagImagesManager::artworkNamed(const QString &resourceName)
{
    // The order of the checks matters: masks, symbols, the speech bubble and flags are matched by
    // prefix or exact name before the rest are treated as class badges.
    std::lock_guard lock(state().mutex);
    if (resourceName.startsWith(MaskResourcePrefix))
        return tagImageMaskForScope(scopeOfSuffix(resourceName.mid(MaskResourcePrefix.size())));
    if (resourceName.startsWith(SymbolResourcePrefix))
        return clearImageSymbolForFullIdentifier(resourceName.mid(SymbolResourcePrefix.size()));
    if (resourceName == SpeechBubbleResource) {
        State &s = state();
        if (!s.speechBubble)
            s.speechBubble = TagBadgeArtwork::svg(resourceName, QStringLiteral(":/images/%1.svg").arg(resourceName));
        return *s.speechBubble;
    }
    if (resourceName.startsWith(FlagsManager::TagFlagPrefix))
        return FlagsManager::artworkNamed(resourceName);
    // The palette shows the built-in classes with their global badges.
    static const QHash<QString, QString> paletteArtwork{
        {QStringLiteral("TagBarRateTag"), QStringLiteral("Tag_Rate_Global")},
        {QStringLiteral("TagBarVolumeTag"), QStringLiteral("Tag_Volume_Global")},
        {QStringLiteral("TagBarSilenceTag"), QStringLiteral("Tag_Silence_Global")},
        {QStringLiteral("TagBarTextModeTag"), QStringLiteral("Tag_Text_Global")},
        {QStringLiteral("TagBarChapterTag"), QStringLiteral("Tag_Chapter_Global")},
    };
    // Palette names are aliased to global badges first, so "TagBarRateTag" resolves as
    // "Tag_Rate_Global". Any other name is tried directly as a class badge and is null when no
    // prefix matches.
    return classArtwork(paletteArtwork.value(resourceName, resourceName));
}

TagArtwork ControlTagImagesManager::tagImageMaskForScope(uint64_t scope)
{
    // The range check comes before the lock, so a bad scope neither locks nor loads the masks.
    if (scope < 1 || scope > 3)
        return {};
    std::lock_guard lock(state().mutex);
    State &s = state();
    // All three masks are loaded together on first use. Scope 1 maps to masks[0], and so on up to
    // scope 3.
    if (!s.masksLoaded) {
        for (size_t i = 0; i < s.masks.size(); ++i) {
            const QString name = MaskResourcePrefix + ScopeSuffixes[i];
            s.masks[i] = TagBadgeArtwork::svg(name, QStringLiteral(":/images/%1.svg").arg(name));
        }
        s.masksLoaded = true;
    }
    return s.masks[size_t(scope - 1)];
}

QList<ControlTagImagesManager::BackgroundColorInfo> ControlTagImagesManager::backgroundColorInfos()
{
    std::lock_guard lock(state().mutex);
    State &s = state();
    if (!s.colorTable)
        s.colorTable = loadColorTable();
    return *s.colorTable;
}

QStringList ControlTagImagesManager::customTagBackgroundColorIdentifiers()
{
    QStringList identifiers;
    for (const BackgroundColorInfo &info : backgroundColorInfos())
        identifiers << info.identifier;
    return identifiers;
}

QList<QImage> ControlTagImagesManager::customTagBackgroundColorMenuImages()
{
    std::lock_guard lock(state().mutex);
    State &s = state();
    // One swatch per table colour: the global mask at scale 100 with no symbol. A swatch that
    // fails to draw is left out of the list.
    if (!s.swatches) {
        QList<QImage> swatches;
        const TagImageSizing sizing(100, false, false);
        for (const BackgroundColorInfo &info : backgroundColorInfos()) {
            const QImage swatch = sizing.makeImage([&](QPainter &painter, const QRectF &units) {
                TagBadgeArtwork::drawBadge(painter, units, 1, info.color, tagImageMaskForScope(1), TagArtwork());
            });
            if (!swatch.isNull())
                swatches << swatch;
        }
        s.swatches = swatches;
    }
    return *s.swatches;
}

// A linear search of the table. Unknown identifiers give nullopt, so callers choose their own
// fallback.
std::optional<QColor> ControlTagImagesManager::backgroundColorForIdentifier(const QString &identifier)
{
    for (const BackgroundColorInfo &info : backgroundColorInfos())
        if (info.identifier == identifier)
            return info.color;
    return std::nullopt;
}

uint64_t ControlTagImagesManager::colorTypeOfImageSymbolForColor(const QColor &color)
{
    // The grey of the colour as a device white value.
    const double grey = 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
    return grey < 0.5 ? WhiteSymbols : BlackSymbols;
}

uint64_t ControlTagImagesManager::colorTypeOfImageSymbolForBackgroundColorIdentifier(const QString &identifier)
{
    const std::optional<QColor> color = backgroundColorForIdentifier(identifier);
    // A colour missing from the table gets white symbols.
    return color ? colorTypeOfImageSymbolForColor(*color) : WhiteSymbols;
}

QString ControlTagImagesManager::fullImageSymbolIdentifierForIdentifier(const QString &identifier,
                                                                         uint64_t colorType)
{
    // For example, "Heart_ImageIdentifier" with BlackSymbols becomes
    // "Heart_ImageIdentifier_Black". Any other colour type leaves the identifier as it is, and an
    // empty result is returned as a null string.
    QString full = identifier;
    if (colorType == BlackSymbols)
        full += BlackSuffix;
    else if (colorType == WhiteSymbols)
        full += WhiteSuffix;
    return full.isEmpty() ? QString() : full;
}

QStringList ControlTagImagesManager::customTagImageSymbolIdentifiers()
{
    QStringList identifiers;
    for (const SymbolDefinition &symbol : Symbols)
        identifiers << QLatin1String(symbol.identifier);
    return identifiers;
}

QStringList ControlTagImagesManager::allCustomTagImageSymbolIdentifiers()
{
    QStringList identifiers;
    for (const SymbolDefinition &symbol : Symbols) {
        const QString identifier = QLatin1String(symbol.identifier);
        // Black before white for each symbol, matching the order of symbols(). The index found in
        // this list is therefore used directly as an index into symbols().
        identifiers << identifier + BlackSuffix << identifier + WhiteSuffix;
    }
    return identifiers;
}

QList<TagArtwork> ControlTagImagesManager::customTagClearImageSymbols()
{
    std::lock_guard lock(state().mutex);
    QList<TagArtwork> present;
    // Symbols whose artwork failed to load are dropped, so this list may be shorter than the
    // identifier lists.
    for (const TagArtwork &symbol : symbols())
        if (!symbol.isNull())
            present << symbol;
    return present;
}

TagArtwork ControlTagImagesManager::clearImageSymbolForFullIdentifier(const QString &fullIdentifier)
{
    // The lookup list is built before the lock is taken. value(index) gives null artwork if
    // symbols() holds fewer entries.
    const qsizetype index = allCustomTagImageSymbolIdentifiers().indexOf(fullIdentifier);
    if (index < 0)
        return {};
    std::lock_guard lock(state().mutex);
    return symbols().value(index);
}

double ControlTagImagesManager::proportionalScaleOfSize(const QSizeF &source, const QSizeF &target)
{
    return TagBadgeArtwork::proportionalScale(source, target);
}

QImage ControlTagImagesManager::customTagImageForBackgroundColorIdentifier(const QString &colorIdentifier,
                                                                           const QString &fullImageSymbolIdentifier,
                                                                           uint64_t scale, uint64_t scope,
                                                                           bool withMultipleRepresentation,
                                                                           bool needScaleSize)
{
    std::lock_guard lock(state().mutex);
    // A colour from a file or a paste that the table does not know is drawn in
    // the default colour rather than left black.
    const QColor fill = backgroundColorForIdentifier(colorIdentifier)
                            .value_or(backgroundColorForIdentifier(DefaultBackgroundColorIdentifier)
                                          .value_or(QColor(Qt::darkGray)));
    const TagArtwork symbol = clearImageSymbolForFullIdentifier(fullImageSymbolIdentifier);
    const TagArtwork mask = tagImageMaskForScope(scope);
    // Note the parameter order: this function takes withMultipleRepresentation before
    // needScaleSize, the reverse of customTagImage, which passes them across accordingly.
    const TagImageSizing sizing(scale, needScaleSize, false, withMultipleRepresentation);
    return sizing.makeImage([&](QPainter &painter, const QRectF &units) {
        TagBadgeArtwork::drawBadge(painter, units, scope, fill, mask, symbol);
    });
}

QImage ControlTagImagesManager::customTagImage(const QString &colorIdentifier, const QString &imageSymbolIdentifier,
                                               uint64_t scale, uint64_t scope, bool needScaleSize,
                                               bool withMultipleRepresentation)
{
    // The symbol colour is chosen from the background's brightness, so a dark background gets the
    // white form of the symbol.
    const QString full = fullImageSymbolIdentifierForIdentifier(
        imageSymbolIdentifier, colorTypeOfImageSymbolForBackgroundColorIdentifier(colorIdentifier));
    return customTagImageForBackgroundColorIdentifier(colorIdentifier, full, scale, scope,
                                                      withMultipleRepresentation, needScaleSize);
}

QImage ControlTagImagesManager::customTagImageForCustomTagTemplate(const CustomTagTemplate &tagTemplate,
                                                                   uint64_t scale, uint64_t scope, bool needScaleSize)
{
    return customTagImage(tagTemplate.backgroundColorIdentifier(), tagTemplate.imageSymbolIdentifier(), scale, scope,
                          needScaleSize, false);
}

QImage ControlTagImagesManager::panelImageForCustomTagTemplate(const CustomTagTemplate &tagTemplate)
{
    // The panel image is the global-scope badge at scale 100, unscaled, with multiple
    // representations.
    return customTagImage(tagTemplate.backgroundColorIdentifier(), tagTemplate.imageSymbolIdentifier(), 100, 1,
                          false, true);
}

QList<QImage> ControlTagImagesManager::customTagImageSymbolForMenuItemsWithBackgroundColorIdentifier(
    const QString &colorIdentifier, QStringList *imageSymbolIdentifiers)
{
    QList<QImage> images;
    QStringList identifiers;
    const uint64_t colorType = colorTypeOfImageSymbolForBackgroundColorIdentifier(colorIdentifier);
    for (const QString &identifier : customTagImageSymbolIdentifiers()) {
        const QString full = fullImageSymbolIdentifierForIdentifier(identifier, colorType);
        // The images and the identifiers returned through the out-list stay parallel, because a
        // symbol is skipped in both or added to both.
        if (clearImageSymbolForFullIdentifier(full).isNull())
            continue; // a symbol without artwork is left out of both lists
        const QImage image = customTagImageForBackgroundColorIdentifier(colorIdentifier, full, 100, 1, true, false);
        if (image.isNull())
            continue;
        images << image;
        identifiers << identifier;
    }
    // Passing a null out-list is allowed; the identifiers are then just discarded.
    if (imageSymbolIdentifiers)
        *imageSymbolIdentifiers = identifiers;
    return images;
}

QImage ControlTagImagesManager::contolTagImageForPDFImage(const TagArtwork &artwork, uint64_t scale,
                                                          bool needScaleSize, bool needAddGrade)
{
    std::lock_guard lock(state().mutex);
    const TagImageSizing sizing(scale, needScaleSize, needAddGrade);
    return sizing.makeImage([&](QPainter &painter, const QRectF &units) {
        TagBadgeArtwork::drawAspectFit(painter, artwork, units);
    });
}

QImage ControlTagImagesManager::languageTagImageForLanguageCode(const QString &languageCode, uint64_t scope,
                                                                uint64_t scale, bool needScaleSize,
                                                                bool needAddGrade)
{
    // The locale of the language's default voice: the code with the voice's
    // country; none when no voice of the language is installed.
    const TagVoicesProvider *voices = TagVoicesProvider::shared();
    // A null country (no provider, an empty code or no installed voice) leaves the locale empty.
    // An empty but non-null country gives the code alone, and "en" with "US" gives "en_US".
    const QString country =
        voices && !languageCode.isEmpty() ? voices->countryCodeForLanguageCode(languageCode) : QString();
    QString locale;
    if (!country.isNull())
        locale = country.isEmpty() ? languageCode : languageCode + QLatin1Char('_') + country;
    return contolTagImageForPDFImage(FlagsManager::flagImageForLocaleIdentifier(locale, scope), scale, needScaleSize,
                                     needAddGrade);
}

QImage ControlTagImagesManager::voiceTagImageForVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier,
                                                                uint64_t scope, uint64_t scale, bool needScaleSize,
                                                                bool needAddGrade)
{
    const TagVoicesProvider *voices = TagVoicesProvider::shared();
    const QString installedName = voices && voiceIdentifier ? voices->installedVoiceName(voiceIdentifier) : QString();
    QString locale, text;
    // An installed voice gives its own locale and the upper-cased first letter of its name, such
    // as "A". Otherwise the locale stays empty and the stored name's letter is bracketed, as in
    // "[A]", or "[]" when there is no name.
    if (!installedName.isNull()) {
        locale = voices->installedVoiceLocaleIdentifier(voiceIdentifier);
        text = firstLetter(installedName);
    } else {
        const QString storedName = voiceIdentifier ? voiceIdentifier->voiceName() : QString();
        text = QStringLiteral("[%1]").arg(firstLetter(storedName));
    }
    return voiceTagImageForBackgroundPDFImage(FlagsManager::flagImageForLocaleIdentifier(locale, scope), text, scale,
                                              needScaleSize, needAddGrade, scope == ControlTagScopeLocalBegin);
}

QImage ControlTagImagesManager::voiceTagImageForBackgroundPDFImage(const TagArtwork &flag, const QString &voiceName,
                                                                   uint64_t scale, bool needScaleSize,
                                                                   bool needAddGrade,
                                                                   bool needAddOffsetForSpeechBubble)
{
    std::lock_guard lock(state().mutex);
    // artworkNamed locks the same mutex again, which the recursive mutex allows.
    const TagArtwork bubble = artworkNamed(SpeechBubbleResource);
    const TagImageSizing sizing(scale, needScaleSize, needAddGrade);
    return sizing.makeImage([&](QPainter &painter, const QRectF &units) {
        const double w = units.width(), h = units.height();
        // The text's box, measured from the bottom edge: one letter gets a tall
        // box in the middle, longer texts ("[A]") a lower, narrower one.
        QRectF box = voiceName.size() < 2 ? QRectF(3 * w / 14, h / 9, 4 * w / 7, 7 * h / 9)
                                          : QRectF(w / 4, 13 * h / 36, w / 2, 11 * h / 18);
        constexpr double FontForLineHeight = 0.847457627118644; // a line of this type is 59/50 of its size
        double fontSize = box.height() * FontForLineHeight;
        QSizeF measured = TagBadgeArtwork::measureText(voiceName, fontSize);
        const double overWidth = measured.width() - box.width(), overHeight = measured.height() - box.height();
        // When the text overflows, the font is shrunk by the larger overflow and measured again.
        // The box height follows the measured line only when the height was what overflowed.
        if (overWidth > 0 || overHeight > 0) {
            fontSize = (box.height() - std::max(overWidth, overHeight)) * FontForLineHeight;
            measured = TagBadgeArtwork::measureText(voiceName, fontSize);
            if (overHeight > 0)
                box.setHeight(measured.height());
        }
        // The box is recentred vertically on the measured line height, still in bottom-based
        // coordinates.
        box.moveTop((h - measured.height()) / 2);

        QRectF flagRect = units;
        // The flag is drawn before the offset is applied, so only the bubble and the text shift
        // right on an opening badge.
        TagBadgeArtwork::drawAspectFit(painter, flag, flagRect);
        if (needAddOffsetForSpeechBubble) {
            // The round end of an opening badge takes room on the left.
            const double offset = w * 0.05357142857142857;
            flagRect.translate(offset, 0);
            box.translate(offset, 0);
        }
        TagBadgeArtwork::drawAspectFit(painter, bubble, flagRect);
        // An empty name, or an overflow so large that the font size reaches zero or below, leaves
        // the bubble without text.
        if (voiceName.isEmpty() || fontSize <= 0)
            return;
        // The line is centred in the box both ways (a box taller than the line
        // would otherwise leave short texts such as "[A]" high in the bubble).
        const double top = h - box.bottom() + (box.height() - measured.height()) / 2;
        const QPainterPath glyphs = TagBadgeArtwork::textPath(voiceName, fontSize);
        const double x = box.x() + (box.width() - measured.width()) / 2;
        // Glyph paths are laid out from the baseline, so the ascent is added to place the top of
        // the line at the computed top.
        painter.fillPath(glyphs.translated(x, top + TagBadgeArtwork::textAscent(fontSize)), Qt::black);
    });
}

TagImagesProvider &ControlTagImagesManager::tagImagesProvider()
{
    // One provider for the whole process; it holds no state, and every call goes to the static
    // functions.
    static ManagerTagImagesProvider provider;
    return provider;
}

// Until this runs, the shared TagImagesProvider is whatever was installed before; this manager is
// not used through it.
void ControlTagImagesManager::installAsTagImagesProvider() { TagImagesProvider::setShared(&tagImagesProvider()); }

} // namespace orvane
