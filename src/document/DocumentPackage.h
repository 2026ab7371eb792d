#pragma once
// The document package: a zip archive holding, at its root,
//   "contents.plist"          XML property list {"header": {"application",
//                             "application_version", "created",
//                             "document_format_version" 1, "compatibility_version" 2}}
//   "text.plist"              keyed archive (TextArchiver) of the real text
//   "documentSettings.plist"  keyed archive of the editor-state dictionary
//   "tagTemplates.plist"      keyed archive of the template array (when not empty)
//   "tagInstances.plist"      keyed archive of tag id → TagValueContainer (when the
//                             text holds tags); a custom tag's "CTPTagTemplate" is
//                             stored as the template's position in the list
// A package whose "compatibility_version" is 3 or more is refused.
#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyList.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace orvane {

namespace platform {
class FileWrapper;
}

class DocumentPackage {
public:
    DocumentPackage() = delete;

    // Entries.
    static inline const QString ContentsEntry = QStringLiteral("contents.plist");
    static inline const QString TextEntry = QStringLiteral("text.plist");
    static inline const QString SettingsEntry = QStringLiteral("documentSettings.plist");
    static inline const QString TemplatesEntry = QStringLiteral("tagTemplates.plist");
    static inline const QString TagInstancesEntry = QStringLiteral("tagInstances.plist");

    // Metadata keys.
    static inline const QString HeaderKey = QStringLiteral("header");
    static inline const QString ApplicationKey = QStringLiteral("application");
    static inline const QString ApplicationVersionKey = QStringLiteral("application_version");
    static inline const QString CreatedKey = QStringLiteral("created");
    static inline const QString DocumentFormatVersionKey = QStringLiteral("document_format_version");
    static inline const QString CompatibilityVersionKey = QStringLiteral("compatibility_version");
    static constexpr qint64 DocumentFormatVersion = 1;
    static constexpr qint64 CompatibilityVersion = 2;
    /// Packages from this compatibility version on come from a newer format.
    static constexpr qint64 FirstRefusedCompatibilityVersion = 3;

    // Editor-state keys.
    static inline const QString EditModeKey = QStringLiteral("edit_mode");
    static inline const QString TagsSidebarKey = QStringLiteral("tags_sidebar");
    /// True means tags take effect (the director's enabled flag), despite the name.
    static inline const QString IgnoreTagsKey = QStringLiteral("ignore_tags");
    static inline const QString ZoomKey = QStringLiteral("zoom");
    static inline const QString WindowSizeKey = QStringLiteral("window_size");
    static inline const QString LastTTSPositionKey = QStringLiteral("last_TTS_position");
    static inline const QString LayoutOrientationKey = QStringLiteral("layout_orientation");
    static inline const QString WindowBackgroundColorKey = QStringLiteral("window_background_color");

    /// The error of a package from a newer version: domain "OVSpecificErrorDomain", code 0.
    static inline const QString SpecificErrorDomain = QStringLiteral("OVSpecificErrorDomain");
    static platform::Error newerVersionError() { return platform::Error(SpecificErrorDomain, 0, QString()); }

    /// Who writes the package. Taken from the application object: the property
    /// "bundleIdentifier" and applicationVersion(); "orvane" and "???" (after a log
    /// line) when missing.
    struct ApplicationInfo {
        QString bundleIdentifier;
        QString version;
        static ApplicationInfo current();
    };

    /// The metadata dictionary.
    static platform::PropertyList metadataDictionary(const ApplicationInfo &application, const QDateTime &created);

    /// What a package's "contents.plist" says of it: readable; missing, not a
    /// property list or without "compatibility_version" (broken); from a newer format.
    enum class Compatibility { Readable, Broken, Newer };
    static Compatibility checkMetadata(const platform::FileWrapper &package);
    /// The contents of the regular-file entry `name` of a package; none when it is
    /// absent or a folder.
    static std::optional<QByteArray> entryContents(const platform::FileWrapper &package, const QString &name);
};

} // namespace orvane
