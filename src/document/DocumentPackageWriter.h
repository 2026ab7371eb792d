#pragma once
// Writes a document as its package in two steps: capture (main thread) takes what
// the package needs of the document: the small entries archived at once, the text
// and the tag values as frozen copies. The writer made from the capture archives
// the text and the values, adds the metadata and writes the archive, on any
// thread, without touching the document, so that saving a long text does not
// hold up the window. A capture or write that cannot make every entry fails with
// an error rather than leave a package that cannot be read back.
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

    /// What a package needs of a document, owning nothing the document goes on changing.
    struct Capture {
        QString documentName;
        /// "tagTemplates.plist" (when there are templates) and "documentSettings.plist".
        platform::FileWrapperMap entries;
        /// The text, each attachment replaced by a snapshot of what its archive holds.
        platform::AttributedString text;
        /// The boxes of tagValuesForPackage.
        TagValuesDictionary tagValues;
    };

    /// Takes `document`'s state; none, with `error` set, when a small entry cannot be made.
    static std::optional<Capture> capture(const Document &document, platform::Error *error);
    /// The capture's entries with "tagInstances.plist" (when the text holds tags) and
    /// "text.plist" added; on any thread. None, with `error` set, when one cannot be made.
    static std::optional<platform::FileWrapperMap> archiveEntries(const Capture &capture, platform::Error *error);
    /// Both steps at once.
    static std::optional<platform::FileWrapperMap> captureEntries(const Document &document, platform::Error *error);

    /// Writes `entries` plus a fresh "contents.plist" as the archive at `path`.
    /// False, with `error` set, when the metadata cannot be made or the archive not written.
    static bool writePackage(const platform::FileWrapperMap &entries,
                             const DocumentPackage::ApplicationInfo &application, const QString &path,
                             platform::Error *error);

    /// A writer over a capture, for asynchronous saves.
    static platform::DocumentBase::Writer makeWriter(Capture capture, DocumentPackage::ApplicationInfo application);

    /// The boxes written for the text's tags: for each tag id, in text order, a new
    /// box with the first tag's value; a custom tag's "CTPTagTemplate" becomes the
    /// template's position in `templates` (by identity), or is left out when the
    /// template is not there. Attachments that are not control tags are skipped.
    static TagValuesDictionary tagValuesForPackage(const platform::AttributedString &text,
                                                   const QList<std::shared_ptr<CustomTagTemplate>> &templates);
};

} // namespace orvane
