#pragma once
// A directory node that is read from a zip archive and writes its tree as one:
// the container of the document package. Entries are stored or deflated; the
// archive is the plain single-disk format below 4 GiB without comments, extra
// fields, timestamps or encryption.
#include "ZipFileHeader.h"
#include "ZipReadBudget.h"
#include "ZipRecords.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/FileWrapper.h"
#include "platform/foundation/Range.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QIODevice;

namespace orvane {

class ZipWrapper;

/// What a `ZipWrapper`'s owner may answer while it is written or read. Both calls
/// are optional: the defaults stand for "not answered".
class ZipWrapperDelegate {
public:
    virtual ~ZipWrapperDelegate() = default;
    /// The deflate level for `fileWrapper`: 0 stores it, 1 to 10 deflate it, 11 or
    /// more is the caller's error. None: not answered, the entry is stored.
    virtual std::optional<uint32_t> compressLevelForFileWrapper(const platform::FileWrapper &fileWrapper,
                                                                ZipWrapper &zipWrapper)
    {
        return std::nullopt;
    }
    /// A node read from the archive as `fromName` got the key `toName` in its parent.
    virtual void zipWrapperDidChangeFileNameFrom(ZipWrapper &zipWrapper, const QString &fromName,
                                                 const QString &toName)
    {
    }
};

class ZipWrapper : public platform::FileWrapper {
public:
    /// Archives, entries and offsets are limited to 32 bits.
    static constexpr uint64_t ArchiveSizeLimit = 0xFFFFFFFFull;
    /// The most nodes (entries and the folders their paths imply) a read tree holds.
    static constexpr uint64_t MaximumNodes = 262144;
    /// Entries from this size on are kept in temporary files, not in memory (and
    /// so are smaller ones once the read holds its share of memory).
    static constexpr uint32_t LargeEntryThreshold = 10485761;

    /// A directory wrapper over `children` (keys as given), ready to be written.
    explicit ZipWrapper(const platform::FileWrapperMap &children = {},
                        std::shared_ptr<ZipWrapperDelegate> delegate = {});
    ~ZipWrapper() override;

    // Reading: each gives a directory whose children are the archive's entries (an
    // unreadable archive gives an empty directory), or nullptr where stated.
    //
    // A read is bounded (ZipReadBudget): an archive larger than `budget` bytes,
    // or whose contents would unpack to more (in memory and in temporary files
    // together), is not read: nullptr, with a ReadTooLarge error of the document
    // domain in `error`, and the temporary files already made removed. Contents
    // are inflated in pieces, never into a buffer of the size a header claims.
    // Each entry's CRC-32 is checked as its contents are produced; an entry that
    // does not match is damaged and refused like any other damaged entry.

    /// Nullptr when the file cannot be opened or is larger than 4,294,967,295 bytes.
    static std::shared_ptr<ZipWrapper> fromPath(const QString &path,
                                                std::shared_ptr<ZipWrapperDelegate> delegate = {},
                                                platform::Error *error = nullptr,
                                                uint64_t budget = ZipReadBudget::DefaultLimit);
    /// Nullptr when `contents` are longer than 4,294,967,295 bytes.
    static std::shared_ptr<ZipWrapper> fromRegularFileContents(const QByteArray &contents,
                                                               std::shared_ptr<ZipWrapperDelegate> delegate = {},
                                                               platform::Error *error = nullptr,
                                                               uint64_t budget = ZipReadBudget::DefaultLimit);
    /// The same as `fromPath`.
    static std::shared_ptr<ZipWrapper> fromSymbolicLinkDestination(const QString &path,
                                                                   std::shared_ptr<ZipWrapperDelegate> delegate = {},
                                                                   platform::Error *error = nullptr,
                                                                   uint64_t budget = ZipReadBudget::DefaultLimit);
    /// Opens `stream` when needed (nullptr when it does not open), reads `stackSize`
    /// bytes in one read and closes it. `name` names the archive in errors.
    static std::shared_ptr<ZipWrapper> fromInputStream(QIODevice *stream, uint32_t stackSize,
                                                       std::shared_ptr<ZipWrapperDelegate> delegate = {},
                                                       platform::Error *error = nullptr,
                                                       uint64_t budget = ZipReadBudget::DefaultLimit,
                                                       const QString &name = QString());
    /// Scans `data`; the bytes are held only while the scan runs.
    static std::shared_ptr<ZipWrapper> fromData(const QByteArray &data,
                                                std::shared_ptr<ZipWrapperDelegate> delegate = {},
                                                platform::Error *error = nullptr,
                                                uint64_t budget = ZipReadBudget::DefaultLimit,
                                                const QString &name = QString());

    std::shared_ptr<ZipWrapperDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<ZipWrapperDelegate> delegate) { m_delegate = std::move(delegate); }
    /// The size in bytes of the archive this wrapper was read from.
    uint32_t stackSize() const { return m_stackSize; }

    /// A zip tree has no serialized form of its own.
    std::optional<QByteArray> serializedRepresentation() const { return std::nullopt; }
    /// A zip tree cannot be refreshed from disk.
    bool updateFromPath(const QString &) { return false; }
    /// A new UUID in its upper-case string form.
    static QString generatedUID();

    // Writing.

    /// Writes the tree as an archive at the URL's path. Atomically: into a temporary
    /// file beside the target, renamed over it once complete; a failed write leaves
    /// the target untouched. `updateFilenames` is ignored; `error` is not set.
    bool writeToUrl(const QUrl &url, bool atomically, bool updateFilenames, platform::Error *error = nullptr);
    /// `writeToUrl` for a local path.
    bool writeToFile(const QString &path, bool atomically, bool updateFilenames) override;

    /// Writes each child of `parent` in the order of its child map; stops at the first failure.
    bool writeFileWrappers(const platform::FileWrapperMap &wrappers, const platform::FileWrapper &parent,
                           const QString &parentPath, QIODevice *outStream, uint32_t &byteWritten,
                           platform::Error *error);
    /// Writes one node (local header, name, data; a directory's children after it)
    /// and collects its central record.
    bool writeFileWrapper(const platform::FileWrapperPtr &wrapper, const platform::FileWrapper &parent,
                          const QString &parentPath, QIODevice *outStream, uint32_t &byteWritten,
                          platform::Error *error);
    /// The same with a fresh count and no error; returns the count.
    uint32_t writeFileWrappers(const platform::FileWrapperMap &wrappers, const platform::FileWrapper &parent,
                               const QString &parentPath, QIODevice *outStream);
    uint32_t writeFileWrapper(const platform::FileWrapperPtr &wrapper, const platform::FileWrapper &parent,
                              const QString &parentPath, QIODevice *outStream);
    /// Copies `inputStream` to `outputStream` in pieces of 4096 bytes until the input ends.
    static bool writeDataFromStream(QIODevice *inputStream, QIODevice *outputStream);
    /// Copies the file at `filePath` to `outputStream`.
    static bool writeDataFromFile(const QString &filePath, QIODevice *outputStream);
    /// Raw deflate of `data` at `level` (0 to 9) into at most `data`'s length;
    /// none when it does not fit, the level is refused, `data` is empty or on error.
    static std::optional<QByteArray> compressedData(const QByteArray &data, uint32_t level);

    // Reading steps (they work on the archive bytes held during a read).

    /// Reads the central directory; true when every record was taken. A broken
    /// directory starts the fallback scan.
    bool scanLocalHeader();
    /// Fallback: walks the local headers from the start of the archive up to
    /// `searchEndPosition`. The count is not used.
    bool scanZipFileInConsecutiveOrderWithDeclaredEntriesCount(uint32_t count, uint32_t searchEndPosition);
    /// Makes the node of one entry and places it in the tree; false when refused.
    bool addFileWrapperForPath(const QString &path, const SZipFileInfo &entry);
    /// An entry's contents (stored or inflated); none when they cannot be had.
    std::optional<QByteArray> dataForEntry(const SZipFileInfo &entry);
    /// Writes an entry's contents to `stream` piece by piece; true when every byte was written.
    bool writeEntry(const SZipFileInfo &entry, QIODevice *stream);
    /// The first occurrence of `pattern` at or after `range.location` in the archive;
    /// location `NotFound` when there is none.
    platform::Range rangeOfData(const QByteArray &pattern, platform::Range range) const;
    /// An entry name: the bytes up to the first NUL as UTF-8; none when they are not
    /// UTF-8 or the count is not in 1…4095.
    static std::optional<QString> createStringFromFilenameRecord(const char *bytes, int64_t count);

    /// The process's private folder for the contents of large entries (mode 0700),
    /// made on first use where there is the most room (the temporary folder or the
    /// user's cache folder, not a small in-memory runtime folder); none when it
    /// cannot be made. The folders of processes that ended without removing
    /// theirs are removed when it is made.
    static std::optional<QString> tempFolderPath();
    /// A new path in `tempFolderPath()` named by `generatedUID()`, with `extension` appended when not empty.
    static std::optional<QString> generatedTempFilePathWithExtension(const QString &extension);

private:
    struct DataLocation {
        uint64_t offset = 0;
        uint64_t length = 0; // bytes of the archive the entry's data occupy
    };
    enum class Extraction { Done, Damaged, OverBudget, SinkFailed };
    using Sink = std::function<bool(QByteArrayView piece)>;
    using EntryVisitor = std::function<bool(const QString &name, const SZipFileInfo &entry)>;
    // The bytes of a node's contents that the read holds.
    struct Charge {
        uint64_t bytes = 0;
        ZipReadBudget::Place place = ZipReadBudget::Place::Memory;
    };

    /// Walks the local headers from the start of the archive up to
    /// `searchEndPosition`, handing each usable one to `take`; a refused one is
    /// passed by one byte, a taken one by its data.
    void walkLocalHeaders(uint32_t searchEndPosition, const EntryVisitor &take);
    static std::shared_ptr<ZipWrapper> tooLarge(const QString &name, uint64_t budget, platform::Error *error);
    std::optional<DataLocation> locateData(const SZipFileInfo &entry) const;
    /// The entry's size field when its data can give that much; none when the
    /// entry is damaged on its face (data outside the archive, unknown method, a
    /// size beyond what deflate can give).
    std::optional<uint64_t> plausibleSize(const SZipFileInfo &entry) const;
    /// Produces an entry's contents piece by piece into `sink`, counting them to the
    /// budget and checking its size field and CRC-32 on the way.
    Extraction extract(const SZipFileInfo &entry, ZipReadBudget::Place place, const Sink &sink, uint64_t *produced);
    Extraction inflate(QByteArrayView compressed, uint64_t limit, const Sink &deliver);
    std::optional<QByteArray> extractToMemory(const SZipFileInfo &entry, uint64_t *produced);
    platform::FileWrapperPtr makeFileNode(const QString &name, const SZipFileInfo &entry);
    platform::FileWrapperPtr makeFileNodeInTemporaryFile(const QString &name, const SZipFileInfo &entry,
                                                         bool *tryInMemory);
    bool rangeIsTaken(const DataLocation &location) const;
    bool placeNode(const QStringList &components, const platform::FileWrapperPtr &node);
    void releaseCharges(const platform::FileWrapper &node);
    bool prepareRegularFileData(const platform::FileWrapper &wrapper, SLocalFileHeader &localHeader,
                                QByteArray &data, std::optional<QString> &dataFile);

    std::shared_ptr<ZipWrapperDelegate> m_delegate;
    uint32_t m_stackSize = 0;
    // Held only while the archive is read.
    QByteArray m_inputData;
    // Data ranges of the entries taken so far (start → end): entries may not share
    // bytes, so a small archive cannot expand into many copies of one large entry.
    std::map<uint64_t, uint64_t> m_takenRanges;
    // Compressed bytes the reader may still inflate, so hostile archives cannot keep
    // it busy with entries that fail late.
    uint64_t m_inflateBudget = 0;
    // What the read may still hold and produce, and what each node holds of it.
    ZipReadBudget m_budget;
    std::unordered_map<const platform::FileWrapper *, Charge> m_charges;
    // Nodes made by the read so far.
    uint64_t m_nodesMade = 0;
    // Central records collected during a write.
    std::vector<ZipFileHeader> m_fileHeaders;
};

} // namespace orvane
