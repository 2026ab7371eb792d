#pragma once
// Writes a document as its package in two steps: capture (main thread) makes every
// entry but the metadata from the document's state; the writer made from the
// capture adds the metadata and writes the archive, on any thread, without
// touching the document. A capture or write that cannot make every entry fails
// with an error rather than leave a package that cannot be read back.
#include "document/DocumentPackage.h"
#include "platform/documents/DocumentBase.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/FileWrapper.h"
#include "tags/TagValueContainer.h"

#include <QList>
#include <memory>
#include <optional>

namespace orvane {

class CustomTagTemplate;
class Document;

class DocumentPackageWriter {
public:
    DocumentPackageWriter() = delete;

    /// The entries taken from `document`: "tagTemplates.plist" (when it has
    /// templates), "tagInstances.plist" (when its text holds tags), "text.plist" and
    /// "documentSettings.plist". None, with `error` set, when one of them cannot be made.
    static std::optional<platform::FileWrapperMap> captureEntries(const Document &document, platform::Error *error);

    /// Writes `entries` plus a fresh "contents.plist" as the archive at `path`.
    /// False, with `error` set, when the metadata cannot be made or the archive not written.
    static bool writePackage(const platform::FileWrapperMap &entries,
                             const DocumentPackage::ApplicationInfo &application, const QString &path,
                             platform::Error *error);

    /// A writer over a capture, for asynchronous saves.
    static platform::DocumentBase::Writer makeWriter(platform::FileWrapperMap entries,
                                                     DocumentPackage::ApplicationInfo application);

    /// The boxes written for the text's tags: for each tag id, in text order, a new
    /// box with the first tag's value; a custom tag's "CTPTagTemplate" becomes the
    /// template's position in `templates` (by identity), or is left out when the
    /// template is not there. Attachments that are not control tags are skipped.
    static TagValuesDictionary tagValuesForPackage(const platform::AttributedString &text,
                                                   const QList<std::shared_ptr<CustomTagTemplate>> &templates);
};

} // namespace orvane
