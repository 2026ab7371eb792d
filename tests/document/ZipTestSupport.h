#pragma once
// Hand-made archives and helpers shared by the zip tests.
#include "document/ZipWrapper.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

/// One entry of a hand-made archive; `data` are written as given.
struct TestEntry {
    TestEntry(QByteArray name, QByteArray data, uint16_t method = ZipMethodStored,
              std::optional<uint32_t> uncompressedSize = {}, bool listed = true, std::optional<uint32_t> crc = {})
        : name(std::move(name)), data(std::move(data)), method(method), uncompressedSize(uncompressedSize),
          listed(listed), crc(crc)
    {
    }
    QByteArray name;
    QByteArray data;
    uint16_t method = ZipMethodStored;
    std::optional<uint32_t> uncompressedSize; // the field's value; data's length by default
    bool listed = true;                       // has a central record
    std::optional<uint32_t> crc;              // the CRC-32 of the contents by default (0 when they cannot be had)
};

/// An archive of local headers, data, central directory and end record.
QByteArray buildArchive(const std::vector<TestEntry> &entries);

/// Answers one deflate level for every entry.
class LevelDelegate : public ZipWrapperDelegate {
public:
    explicit LevelDelegate(uint32_t level) : m_level(level) {}
    std::optional<uint32_t> compressLevelForFileWrapper(const platform::FileWrapper &, ZipWrapper &) override
    {
        return m_level;
    }

private:
    uint32_t m_level;
};

/// Compressible text of `lines` numbered lines.
QByteArray spokenText(int lines);

/// The local entries `tree` writes for its children (no central directory); false when the writer fails.
bool writeEntries(ZipWrapper &tree, QByteArray *bytes = nullptr);

/// Raw deflate of `data` (which must shrink).
QByteArray deflated(const QByteArray &data);
/// Raw inflate of `data`; none when it is not a whole deflate stream.
std::optional<QByteArray> inflated(const QByteArray &data);
/// The CRC-32 of `data`.
uint32_t crc32Of(const QByteArray &data);

/// Every node of a tree by path (UTF-8): files with their contents, folders as "path/"
/// with no contents. (Standard strings, so that failures print readably.)
using TreeContents = std::map<std::string, std::string>;
TreeContents treeContents(const platform::FileWrapper &root);

/// Runs `program` with `arguments` in `workingDirectory`; its exit code (-1 when it
/// did not start or finish), its standard output and error in `output`.
int runProcess(const QString &program, const QStringList &arguments, const QString &workingDirectory,
               QByteArray *output = nullptr);

/// True when `program` is on the PATH.
bool haveProgram(const QString &program);

} // namespace orvane::test
