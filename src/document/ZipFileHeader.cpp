/*
 * Stores a copy of the record and takes the name bytes, which must not be null.
 */
#include "ZipFileHeader.h"

namespace orvane {

ZipFileHeader::ZipFileHeader(const SFileHeader &fileHeader, QByteArray fileNameData)
    : m_fileHeader(fileHeader), m_fileNameData(std::move(fileNameData))
{
    Q_ASSERT_X(!m_fileNameData.isNull(), "ZipFileHeader", "fileNameData != nil");
}

} // namespace orvane
