/*
 * Links an attachment and its cell to each other and codes the attachment's optional contents and
 * file type into and out of keyed archives.
 */
#include "TextAttachment.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

namespace orvane::platform {

TextAttachment::TextAttachment() { setAttachmentCell(nullptr); }

TextAttachment::~TextAttachment() = default;

void TextAttachment::setAttachmentCell(std::unique_ptr<TextAttachmentCell> cell)
{
    // With a null cell replaced by a default one, and the constructor setting one, attachmentCell
    // never returns null.
    if (!cell)
        cell = std::make_unique<TextAttachmentCell>();
    // The old cell's back pointer is cleared before the move below destroys it.
    if (m_cell)
        m_cell->m_attachment = nullptr;
    m_cell = std::move(cell);
    m_cell->m_attachment = this;
}

QString TextAttachment::className() const { return QStringLiteral("NSTextAttachment"); }

void TextAttachment::encodeWithCoder(KeyedArchiver &coder) const
{
    if (m_contents)
        coder.encodeData(m_contents->isNull() ? QByteArray("") : *m_contents, QStringLiteral("OVContents"));
    if (!m_fileType.isEmpty())
        coder.encodeString(m_fileType, QStringLiteral("OVFileType"));
}

bool TextAttachment::initWithCoder(KeyedUnarchiver &coder)
{
    const QByteArray contents = coder.decodeData(QStringLiteral("OVContents"));
    // Null data leaves m_contents unset.
    if (!contents.isNull())
        m_contents = contents;
    m_fileType = coder.decodeString(QStringLiteral("OVFileType"));
    return true;
}

} // namespace orvane::platform
