/*
 * Reads and writes RTFD folders through FileWrapper nodes. Reading takes the bytes of the
 * "TXT.rtf" child and hands them to RtfReader. When attachments are wanted, the reader resolves
 * each file name it meets against this folder's own children and nothing else. The path variants
 * first build an in-memory folder from the regular files directly under the path, then defer to
 * the node versions. Writing adds one file per distinct attachment that has contents and records
 * the name the folder gave it. It then writes the RTF with a callback that maps each attachment
 * back to that name.
 */
#include "RtfdPackage.h"

#include "RtfReader.h"
#include "TextFormatError.h"
#include "platform/foundation/BoundedRead.h"
#include "platform/foundation/TextAttachment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>

namespace orvane::platform {

std::optional<AttributedString> RtfdPackage::read(const FileWrapper &folder, bool withAttachments,
                                                  TextDocumentAttributes *documentAttributes, Error *error)
{
    const FileWrapperMap &children = folder.fileWrappers();
    const auto textFile = children.find(TextFileName);
    std::optional<QByteArray> rtf;
    // A missing child, a null child or a non-directory folder leaves rtf unset, and so does a
    // child whose regularFileContents gives no value; every one of these ends in NotInFormat.
    if (folder.isDirectory() && textFile != children.end() && textFile->second)
        rtf = textFile->second->regularFileContents();
    if (!rtf) {
        setError(error, TextFormatError::make(TextFormatError::NotInFormat,
                                              QStringLiteral("The folder holds no \"TXT.rtf\".")));
        return std::nullopt;
    }
    RtfReader::Options options;
    if (withAttachments) {
        // Only files of this folder can be named: a name is a key, never a path.
        options.attachmentForFile = [&children](const QString &name) -> std::shared_ptr<TextAttachment> {
            // TXT.rtf itself is refused, so the text cannot turn its own file into an attachment.
            if (!FileWrapper::isUsableKey(name) || name == TextFileName)
                return nullptr;
            const auto it = children.find(name);
            if (it == children.end() || !it->second || !it->second->isRegularFile())
                return nullptr;
            auto attachment = std::make_shared<TextAttachment>();
            attachment->setContents(it->second->regularFileContents());
            // The file type is the lower-cased suffix: "Photo.JPG" gives "jpg", and a name without
            // a dot gives an empty type.
            attachment->setFileType(QFileInfo(name).suffix().toLower());
            return attachment;
        };
    }
    auto text = RtfReader::read(*rtf, options, documentAttributes, error);
    // The type is set only when reading succeeded, and it replaces whatever the reader stored.
    if (text && documentAttributes)
        documentAttributes->documentType = TextDocumentType::RTFD;
    return text;
}

FileWrapperPtr RtfdPackage::folderFromPath(const QString &path, Error *error)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        setError(error, TextFormatError::make(TextFormatError::FileError, QStringLiteral("The RTFD is not a folder.")));
        return nullptr;
    }
    FileWrapperMap children;
    // Hidden files are listed, symlinks and subfolders are not.
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        // Oversized files, unusable names, files that cannot be opened and failed bounded reads
        // are all skipped without an error.
        if (entry.size() > MaxFileSize || !FileWrapper::isUsableKey(entry.fileName()))
            continue;
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (auto contents = BoundedRead::readAll(file, MaxFileSize))
            children.emplace(entry.fileName(), FileWrapper::regularFileWithContents(std::move(*contents)));
    }
    auto folder = FileWrapper::directoryWithFileWrappers(children);
    folder->setFilename(info.fileName());
    return folder;
}

std::optional<AttributedString> RtfdPackage::readFromPath(const QString &path, bool withAttachments,
                                                          TextDocumentAttributes *documentAttributes, Error *error)
{
    const FileWrapperPtr folder = folderFromPath(path, error);
    if (!folder)
        return std::nullopt;
    return read(*folder, withAttachments, documentAttributes, error);
}

FileWrapperPtr RtfdPackage::write(const AttributedString &text, const RtfWriter::Options &options)
{
    auto folder = FileWrapper::directoryWithFileWrappers();
    // Keyed by pointer, so an attachment that appears in several runs is stored once.
    std::map<const TextAttachment *, QString> names;
    int serial = 0;
    text.enumerateAttribute(AttributeName::Attachment, Range{0, text.length()}, 0,
                            [&](const AttributeValue &value, Range, bool &) {
                                const auto attachment = value.attachment();
                                if (!attachment || !attachment->contents() || names.count(attachment.get()))
                                    return;
                                // The serial counts only stored files, giving "Attachment 1", then
                                // "Attachment 2.png", and so on.
                                QString name = QStringLiteral("Attachment %1").arg(++serial);
                                // A type that holds '/' is not appended, so the proposed name
                                // never gains a path separator.
                                if (!attachment->fileType().isEmpty() && !attachment->fileType().contains(u'/'))
                                    name += u'.' + attachment->fileType();
                                // The name the folder returns is the one kept, not necessarily the
                                // one proposed.
                                names[attachment.get()] = folder->addRegularFile(*attachment->contents(), name);
                            });
    RtfWriter::Options withFiles = options;
    // This replaces any attachmentFileName the caller set. Attachments not in `names` get an empty
    // name, which makes the writer fall back to attachmentText.
    withFiles.attachmentFileName = [&names](const TextAttachment &attachment) {
        const auto it = names.find(&attachment);
        return it == names.end() ? QString() : it->second;
    };
    folder->addRegularFile(RtfWriter::write(text, withFiles), TextFileName);
    return folder;
}

bool RtfdPackage::writeToPath(const AttributedString &text, const QString &path, const RtfWriter::Options &options,
                              Error *error)
{
    // An existing path is refused before anything is written.
    if (QFileInfo::exists(path) || !write(text, options)->writeToFile(path, false, false)) {
        setError(error, TextFormatError::make(TextFormatError::FileError, QStringLiteral("The RTFD could not be written.")));
        return false;
    }
    return true;
}

} // namespace orvane::platform
