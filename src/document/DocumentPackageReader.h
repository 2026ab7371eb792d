#pragma once
// Reads a document package into a document. Decoding (the archive, the property
// lists, the keyed archives) touches nothing of the document and may run on a
// worker; applying the result (templates, text, editor state, binding the tags
// and templates to the document's director, the undoable colour) runs on the
// main thread and registers no undo, so reading does not mark the document edited.
#include "document/DocumentPackage.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Error.h"

#include <QList>
#include <memory>
#include <optional>

namespace orvane {
namespace platform {
class FileWrapper;
}

class CustomTagTemplate;
class Document;
class ZipWrapperDelegate;

class DocumentPackageReader {
public:
    /// What a package holds, decoded; none where the entry is missing (or, except
    /// for the text, cannot be decoded).
    struct Contents {
        std::optional<QList<std::shared_ptr<CustomTagTemplate>>> templates;
        std::optional<platform::AttributedString> text;
        std::optional<platform::ArchiveValue::Dictionary> settings;
    };

    DocumentPackageReader() = delete;

    /// Decodes the package at `path`. None when the archive is unreadable, the
    /// metadata are missing or broken (no error), the archive unpacks to more than
    /// a read may hold (a ReadTooLarge error), the package comes from a newer
    /// version (the "OVSpecificErrorDomain" error) or "text.plist" is present but
    /// holds no readable text (a read error: writing the document back would lose it).
    static std::optional<Contents> decode(const QString &path, const std::shared_ptr<ZipWrapperDelegate> &delegate,
                                          platform::Error *error);
    /// The same for the entries of a package already read (`name` names it in errors).
    static std::optional<Contents> decodeEntries(const platform::FileWrapper &package, const QString &name,
                                                 platform::Error *error);

    /// Puts decoded contents into `document` (main thread).
    static void apply(Document &document, const Contents &contents);

    /// decode, then apply on the main thread.
    static bool read(Document &document, const QString &path, platform::Error *error);
};

} // namespace orvane
