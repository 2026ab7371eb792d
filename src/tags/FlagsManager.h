#pragma once
// Flags by locale identifier ("en_US", "de", "es_419"), for language and voice
// badges and for the language and voice menus.
//
// Flags are the SVG country flags of Debian's iso-flags-svg package, chosen by
// the identifier's region; an identifier without a region takes its language's
// own flag where one exists (Esperanto, Basque, Catalan, Galician, Welsh,
// Scottish Gaelic) or the flag of the language's most likely region. A region
// without a flag (or a language without a likely region) gets a badge with the
// language code. "_UndefinedLanguage_" (and any identifier that is not a
// locale identifier) has a badge of its own.
//
// A tag flag has the badge shape of its scope and is resolution independent; a
// menu flag is a small 4 : 3 bitmap. Flags are cached by name, main thread only,
// in bounded caches (the least recently used flag goes first).
#include "tags/TagArtwork.h"

#include <QImage>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvane {

class FlagsManager {
public:
    static inline const QString UndefinedLanguageIdentifier = QStringLiteral("_UndefinedLanguage_");
    static inline const QString TagFlagPrefix = QStringLiteral("Tag_Language_");
    /// Where iso-flags-svg installs its 4 : 3 flags.
    static inline const QString DefaultFlagsDirectory = QStringLiteral("/usr/share/iso-flags-svg/country-4x3");
    /// The point size of a menu flag; its bitmap has twice as many pixels.
    static constexpr int MenuFlagWidth = 16;
    static constexpr int MenuFlagHeight = 12;
    static constexpr double MenuFlagDensity = 2.0;
    /// How many flags each cache keeps.
    static constexpr qsizetype TagFlagCacheSize = 192;
    static constexpr qsizetype MenuFlagCacheSize = 256;

    /// The flag of a tag badge of that scope ("Tag_Language_<identifier>_Global",
    /// "_First", "_Last"; no suffix for another scope). A null or empty
    /// identifier counts as "_UndefinedLanguage_"; an identifier that has no flag
    /// resource gives the undefined-language flag of the scope (not cached under
    /// the identifier, so it is looked up again next time).
    static TagArtwork flagImageForLocaleIdentifier(const QString &localeIdentifier, uint64_t scope);
    /// The tag flag of a resource name "Tag_Language_<identifier>[_Global|_First|_Last]"; null when it has none.
    static TagArtwork artworkNamed(const QString &resourceName);

    /// The menu flag of the locale's identifier; of "_UndefinedLanguage_" without a locale.
    static QImage menuFlagForLocale(const std::optional<QLocale> &locale);
    /// The menu flag of an identifier, falling back to the undefined-language
    /// flag when the identifier has none; null for a null identifier.
    static QImage menuFlagForLocaleIdentifier(const QString &localeIdentifier);

    /// The flag file an identifier is drawn from; empty when it is drawn as a code badge.
    static QString flagFileForLocaleIdentifier(const QString &localeIdentifier);

    /// The folder of the flag files (DefaultFlagsDirectory until set); setting it empties the caches.
    static QString flagsDirectory();
    static void setFlagsDirectory(const QString &directory);

    /// Flags held by the caches.
    static qsizetype cachedTagFlagCount();
    static qsizetype cachedMenuFlagCount();
};

} // namespace orvane
