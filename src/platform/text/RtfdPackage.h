#pragma once
// RTFD: a folder holding the text as "TXT.rtf" and the files of its attachments,
// which the text names. Read from and written to a FileWrapper folder or a path.
#include "RtfWriter.h"
#include "TextDocumentAttributes.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileWrapper.h"

#include <optional>

namespace orvane::platform {

class RtfdPackage {
public:
    /// The name of the text file inside the folder.
    static inline const QString TextFileName = QStringLiteral("TXT.rtf");
    /// Files larger than this are not read from disk.
    static constexpr qint64 MaxFileSize = 256 * 1024 * 1024;

    /// The text of an RTFD folder node. Attachments the text names become attachments
    /// holding the file's contents when `withAttachments` is set; else they are left out.
    static std::optional<AttributedString> read(const FileWrapper &folder, bool withAttachments = false,
                                                TextDocumentAttributes *documentAttributes = nullptr,
                                                Error *error = nullptr);
    /// The same for a folder on disk (only the regular files directly inside it are read).
    static std::optional<AttributedString> readFromPath(const QString &path, bool withAttachments = false,
                                                        TextDocumentAttributes *documentAttributes = nullptr,
                                                        Error *error = nullptr);
    /// The folder node of an RTFD path, regular files only, or null.
    static FileWrapperPtr folderFromPath(const QString &path, Error *error = nullptr);

    /// A folder node holding "TXT.rtf" and one file per attachment with contents; the
    /// text refers to those files. Attachments without contents follow `options`.
    static FileWrapperPtr write(const AttributedString &text, const RtfWriter::Options &options = {});
    /// Writes the folder to `path` (which must not exist yet).
    static bool writeToPath(const AttributedString &text, const QString &path,
                            const RtfWriter::Options &options = {}, Error *error = nullptr);
};

} // namespace orvane::platform
