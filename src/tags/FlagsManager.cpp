/*
 * Turns locale identifiers into flag artwork for tags and small flag images for menus. resolve
 * maps an identifier to a flag SVG in the flags directory, or to a coloured badge with the
 * upper-cased language code, or to a "?" badge for the undefined language. Tag flags are clipped
 * to the scope's outline and overlaid with its mask, while menu flags are rounded rectangles drawn
 * at a fixed density. The finished artworks, menu images and parsed SVG renderers sit in bounded
 * caches inside one shared State. A recursive mutex guards that State, and changing the directory
 * clears all three caches.
 */
#include "tags/FlagsManager.h"

#include "tags/BoundedCache.h"
#include "tags/ControlTagImagesManager.h"
#include "tags/TagBadgeArtwork.h"
#include "tags/TagImageSizing.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <array>
#include <memory>
#include <mutex>

namespace orvane {

namespace {

// Colours of the badges drawn instead of a flag.
const QColor CodeBadgeColor(0x4f, 0x5b, 0x66);
// Colour of the "?" badge used when the language is undefined.
const QColor UndefinedBadgeColor(0x9a, 0xa3, 0xab);
// In base-height units; drawFlagContent multiplies these by the scale of the target, so the code
// text grows with the flag.
constexpr double CodeCapHeight = 7.0;
constexpr double CodeMaxWidth = 20.0;

// Languages with a flag of their own in iso-flags-svg, used when the identifier names no region.
constexpr std::array<std::pair<const char *, const char *>, 6> LanguageFlags{{
    {"eo", "eo"},
    {"eu", "_basque"},
    {"ca", "_catalonia"},
    {"gl", "_galicia"},
    {"cy", "_wales"},
    {"gd", "_scotland"},
}};

// What a flag is drawn from: a flag file, a language code, or the undefined-language badge.
struct FlagSource {
    // False when the identifier is not a usable locale; callers then return an empty artwork or
    // image.
    bool valid = false;
    bool undefined = false;
    QString file;
    QString code;
};

// The mutex is recursive because menuFlagForLocaleIdentifier calls itself to fall back while it
// still holds the lock.
struct State {
    std::recursive_mutex mutex;
    QString directory = FlagsManager::DefaultFlagsDirectory;
    BoundedCache<QString, TagArtwork> tagFlags{FlagsManager::TagFlagCacheSize};
    BoundedCache<QString, QImage> menuFlags{FlagsManager::MenuFlagCacheSize};
    // Parsed flag files, shared by the scopes and the menu flag of a region.
    BoundedCache<QString, std::shared_ptr<QSvgRenderer>> renderers{64};
};

State &state()
{
    static State instance;
    return instance;
}

bool isAsciiLetters(const QString &text)
{
    // Empty text is rejected; the `< 128` test limits letters to A–Z and a–z.
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
}

bool isAsciiDigits(const QString &text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128 && c.isDigit(); });
}

// Only plain letter codes reach a file name, so an identifier from a document
// can never name another file.
QString flagFile(const QString &code)
{
    // A file that does not exist gives an empty path, and the caller then draws the code badge.
    if (code.isEmpty())
        return {};
    const QString path = state().directory + QLatin1Char('/') + code + QStringLiteral(".svg");
    return QFileInfo::exists(path) ? path : QString();
}

FlagSource resolve(const QString &identifier)
{
    FlagSource source;
    // The undefined identifier skips parsing and always gets the "?" badge.
    if (identifier == FlagsManager::UndefinedLanguageIdentifier) {
        source.valid = source.undefined = true;
        return source;
    }
    QString normalized = identifier;
    normalized.replace(QLatin1Char('-'), QLatin1Char('_'));
    // Hyphens count as underscores, so "pt-BR" and "pt_BR" both split into "pt" and "BR"; an empty
    // part (as in "en__US") makes the identifier invalid.
    const QStringList parts = normalized.split(QLatin1Char('_'));
    const QString language = parts.value(0).toLower();
    // The language must be two or three ASCII letters; anything else draws nothing.
    if (language.size() < 2 || language.size() > 3 || !isAsciiLetters(language))
        return source;
    for (const QString &part : parts)
        if (!std::all_of(part.begin(), part.end(), [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); })
            || part.isEmpty())
            return source; // not a locale identifier
    qsizetype next = 1;
    if (parts.value(next).size() == 4 && isAsciiLetters(parts.value(next)))
        ++next; // a script
    const QString region = parts.value(next);
    source.valid = true;
    source.code = language.toUpper();
    // With a two-letter region, "pt_BR" gives the code "PT" and the file br.svg. If that file is
    // missing, the code badge is drawn with no further fallback.
    if (region.size() == 2 && isAsciiLetters(region)) {
        source.file = flagFile(region.toLower());
        return source;
    }
    if (region.size() == 3 && isAsciiDigits(region))
        return source; // an area rather than a country ("419"): the code badge
    // Reached only when the identifier names no region, e.g. "eu" alone; a listed language whose
    // file is missing goes on to the QLocale guess.
    for (const auto &[code, file] : LanguageFlags)
        if (language == QLatin1String(code))
            if (!(source.file = flagFile(QLatin1String(file))).isEmpty())
                return source;
    const QLocale locale(language);
    // The language is accepted only if QLocale knows it and maps it back to the same code;
    // QLocale's default territory for it then picks the flag, e.g. "fr" to fr.svg.
    if (locale.language() != QLocale::C && QLocale::languageToCode(locale.language()) == language)
        source.file = flagFile(QLocale::territoryToCode(locale.territory()).toLower());
    return source;
}

std::shared_ptr<QSvgRenderer> renderer(const QString &file)
{
    State &s = state();
    // Only valid SVGs are cached, so an unreadable file is parsed again on each request.
    if (const auto cached = s.renderers.find(file))
        return *cached;
    auto svg = std::make_shared<QSvgRenderer>(file);
    if (!svg->isValid())
        return nullptr;
    s.renderers.insert(file, svg);
    return svg;
}

// Draws the flag so that it covers `area` (cropped evenly on the long side).
void drawCovering(QPainter &painter, QSvgRenderer &svg, const QRectF &area)
{
    const QSizeF natural = svg.viewBoxF().size();
    if (natural.isEmpty())
        return;
    // The larger ratio fills the area in both directions. A 640×480 view box in a 20×20 area
    // scales by 20/480 to about 26.7×20, losing about 3.3 on each side.
    const double ratio = std::max(area.width() / natural.width(), area.height() / natural.height());
    const QSizeF size = natural * ratio;
    const QRectF target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    svg.render(&painter, target);
    painter.restore();
}

void drawCode(QPainter &painter, const QString &text, const QRectF &area, double capHeight, double maxWidth)
{
    if (text.isEmpty())
        return;
    // Font size scales linearly with cap height: if capHeight(100) were 70, a cap height of 7
    // gives size 10. Text wider than maxWidth is shrunk by the same factor as its width.
    double size = 100.0 * capHeight / TagBadgeArtwork::capHeight(100.0);
    const double width = TagBadgeArtwork::measureText(text, size).width();
    if (width > maxWidth)
        size *= maxWidth / width;
    const QPainterPath glyphs = TagBadgeArtwork::textPath(text, size);
    const QRectF ink = glyphs.boundingRect();
    const double cap = TagBadgeArtwork::capHeight(size);
    // The ink is centred horizontally, and the baseline is set half a cap height below the centre
    // so the capitals sit centred vertically.
    painter.fillPath(glyphs.translated(area.center().x() - ink.width() / 2 - ink.x(), area.center().y() + cap / 2),
                     Qt::white);
}

// The content of a flag (the flag itself or a coloured field with a code) in `area`.
void drawFlagContent(QPainter &painter, const FlagSource &source, const std::shared_ptr<QSvgRenderer> &svg,
                     const QRectF &area, double scale)
{
    if (svg) {
        drawCovering(painter, *svg, area);
        return;
    }
    painter.fillRect(area, source.undefined ? UndefinedBadgeColor : CodeBadgeColor);
    drawCode(painter, source.undefined ? QStringLiteral("?") : source.code, area, CodeCapHeight * scale,
             CodeMaxWidth * scale);
}

TagArtwork makeTagFlag(const QString &name, const QString &identifier, uint64_t scope)
{
    const FlagSource source = resolve(identifier);
    if (!source.valid)
        return {};
    // The renderer is captured by shared pointer, so an artwork that was already made still draws
    // after the renderer cache evicts or clears that entry.
    const std::shared_ptr<QSvgRenderer> svg = source.file.isEmpty() ? nullptr : renderer(source.file);
    const TagArtwork mask = ControlTagImagesManager::tagImageMaskForScope(scope);
    const QSizeF base(TagImageSizing::BaseWidth, TagImageSizing::BaseHeight);
    return TagArtwork(name, base, [source, svg, mask, scope, base](QPainter &painter, const QRectF &target) {
        // A scope with no outline falls back to the full rectangle.
        QPainterPath shape = TagBadgeArtwork::outline(target, scope);
        if (shape.isEmpty())
            shape.addRect(target);
        painter.save();
        painter.setClipPath(shape, Qt::IntersectClip);
        drawFlagContent(painter, source, svg, target, target.height() / base.height());
        painter.restore();
        TagBadgeArtwork::drawAspectFit(painter, mask, target);
    });
}

QImage makeMenuFlag(const QString &identifier)
{
    const FlagSource source = resolve(identifier);
    if (!source.valid)
        return {};
    const std::shared_ptr<QSvgRenderer> svg = source.file.isEmpty() ? nullptr : renderer(source.file);
    const QSizeF size(FlagsManager::MenuFlagWidth, FlagsManager::MenuFlagHeight);
    const TagArtwork flag(identifier, size, [source, svg](QPainter &painter, const QRectF &target) {
        QPainterPath shape;
        // The outline is inset by half the 0.5 pen width, so its stroke stays inside the image.
        shape.addRoundedRect(target.adjusted(0.25, 0.25, -0.25, -0.25), 1.5, 1.5);
        painter.save();
        painter.setClipPath(shape, Qt::IntersectClip);
        drawFlagContent(painter, source, svg, target, target.height() / TagImageSizing::BaseHeight);
        painter.restore();
        painter.setPen(QPen(QColor(0, 0, 0, 80), 0.5));
        painter.drawPath(shape);
    });
    return flag.toImage(FlagsManager::MenuFlagDensity);
}

QString scopeSuffix(uint64_t scope)
{
    switch (scope) {
    // Scopes other than 1 to 3 get no suffix, so artworkNamed rebuilds such a name as scope 0.
    case 1: return QStringLiteral("_Global");
    case 2: return QStringLiteral("_First");
    case 3: return QStringLiteral("_Last");
    default: return {};
    }
}

} // namespace

TagArtwork FlagsManager::flagImageForLocaleIdentifier(const QString &localeIdentifier, uint64_t scope)
{
    // An empty identifier means the undefined language; any identifier that draws nothing falls
    // back once to the undefined badge, which ends the recursion.
    const QString identifier = localeIdentifier.isEmpty() ? UndefinedLanguageIdentifier : localeIdentifier;
    const TagArtwork flag = artworkNamed(TagFlagPrefix + identifier + scopeSuffix(scope));
    if (!flag.isNull() || identifier == UndefinedLanguageIdentifier)
        return flag;
    return flagImageForLocaleIdentifier(UndefinedLanguageIdentifier, scope);
}

TagArtwork FlagsManager::artworkNamed(const QString &resourceName)
{
    // Names without the flag prefix are not flag resources and return an empty artwork.
    if (!resourceName.startsWith(TagFlagPrefix))
        return {};
    std::lock_guard lock(state().mutex);
    State &s = state();
    if (const auto cached = s.tagFlags.find(resourceName))
        return *cached;
    QString identifier = resourceName.mid(TagFlagPrefix.size());
    uint64_t scope = 0;
    // The scope is read back from the name: prefix + "pt_BR_Last" gives identifier "pt_BR" and
    // scope 3. Empty results are not cached.
    for (uint64_t candidate = 1; candidate <= 3; ++candidate) {
        if (identifier.endsWith(scopeSuffix(candidate))) {
            identifier.chop(scopeSuffix(candidate).size());
            scope = candidate;
            break;
        }
    }
    const TagArtwork flag = makeTagFlag(resourceName, identifier, scope);
    if (!flag.isNull())
        s.tagFlags.insert(resourceName, flag);
    return flag;
}

QImage FlagsManager::menuFlagForLocale(const std::optional<QLocale> &locale)
{
    // With no locale, the undefined badge is used; otherwise QLocale's name, such as "pt_BR", is
    // resolved.
    return menuFlagForLocaleIdentifier(locale ? locale->name() : UndefinedLanguageIdentifier);
}

QImage FlagsManager::menuFlagForLocaleIdentifier(const QString &localeIdentifier)
{
    // A null string returns an empty image, but an empty non-null string fails resolve and falls
    // back to the undefined badge.
    if (localeIdentifier.isNull())
        return {};
    std::lock_guard lock(state().mutex);
    State &s = state();
    if (const auto cached = s.menuFlags.find(localeIdentifier))
        return *cached;
    const QImage flag = makeMenuFlag(localeIdentifier);
    if (flag.isNull())
        return localeIdentifier == UndefinedLanguageIdentifier ? QImage()
                                                               : menuFlagForLocaleIdentifier(UndefinedLanguageIdentifier);
    s.menuFlags.insert(localeIdentifier, flag);
    return flag;
}

QString FlagsManager::flagFileForLocaleIdentifier(const QString &localeIdentifier)
{
    std::lock_guard lock(state().mutex);
    // Held because resolve reads the flags directory from the shared State.
    return resolve(localeIdentifier).file;
}

QString FlagsManager::flagsDirectory()
{
    std::lock_guard lock(state().mutex);
    return state().directory;
}

void FlagsManager::setFlagsDirectory(const QString &directory)
{
    std::lock_guard lock(state().mutex);
    State &s = state();
    // Every cache holds artwork or renderers built from the old directory's files, so all three
    // are cleared.
    s.directory = directory;
    s.tagFlags.clear();
    s.menuFlags.clear();
    s.renderers.clear();
}

qsizetype FlagsManager::cachedTagFlagCount()
{
    std::lock_guard lock(state().mutex);
    return state().tagFlags.size();
}

qsizetype FlagsManager::cachedMenuFlagCount()
{
    std::lock_guard lock(state().mutex);
    return state().menuFlags.size();
}

} // namespace orvane
