#pragma once
// A regular-file node read from an archive whose contents live in a temporary
// file rather than in memory. The node owns the file and deletes it when released.
#include "platform/foundation/FileWrapper.h"

namespace orvane {

class ZipFileWrapper : public platform::FileWrapper {
public:
    /// A regular-file node over the temporary file at `path`, which it now owns.
    explicit ZipFileWrapper(QString path);
    ~ZipFileWrapper() override;

    /// The file's bytes, read anew at each call (none when it cannot be read);
    /// the node's own contents when it has no file.
    std::optional<QByteArray> regularFileContents() const override;
    std::optional<QString> contentFilePath() const override;
    /// The name on disk, else the preferred file name.
    QString filename() const override;
    /// Copies the contents file to `path`, atomically when asked; the update flag is ignored.
    bool writeToFile(const QString &path, bool atomically, bool updateFilenames) override;

private:
    QString m_filePath;
};

} // namespace orvane
