#include "TextAttachment.h"

namespace orvane::platform {

TextAttachment::TextAttachment() { setAttachmentCell(nullptr); }

TextAttachment::~TextAttachment() = default;

void TextAttachment::setAttachmentCell(std::unique_ptr<TextAttachmentCell> cell)
{
    if (!cell)
        cell = std::make_unique<TextAttachmentCell>();
    if (m_cell)
        m_cell->m_attachment = nullptr;
    m_cell = std::move(cell);
    m_cell->m_attachment = this;
}

QString TextAttachment::className() const { return QStringLiteral("NSTextAttachment"); }

} // namespace orvane::platform
