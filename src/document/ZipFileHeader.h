#pragma once
// One central-directory record collected while an archive is written: the record
// and the bytes of the entry's name.
#include "ZipRecords.h"

#include <QByteArray>

namespace orvane {

class ZipFileHeader {
public:
    ZipFileHeader(const SFileHeader &fileHeader, QByteArray fileNameData);

    SFileHeader fileHeader() const { return m_fileHeader; }
    const QByteArray &fileNameData() const { return m_fileNameData; }

private:
    SFileHeader m_fileHeader;
    QByteArray m_fileNameData;
};

} // namespace orvane
