#pragma once
// An object in the text: one U+FFFC character whose "NSAttachment" attribute holds
// the attachment (a std::shared_ptr; copies of text share the object). Control tags
// are subclasses. Every attachment owns one cell that the editor view asks how to
// show it. Attachments code themselves into keyed archives (Coding); a plain
// attachment is archived as "NSTextAttachment" with its contents, if any, under
// "OVContents" (data) and "OVFileType" (string).
#include "Coding.h"
#include "TextAttachmentCell.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace orvane::platform {

class TextAttachment : public Coding {
public:
    /// The attachment character, U+FFFC OBJECT REPLACEMENT CHARACTER.
    static constexpr char16_t Character = 0xFFFC;

    /// A plain attachment with a default cell and no contents.
    TextAttachment();
    virtual ~TextAttachment();
    TextAttachment(const TextAttachment &) = delete;
    TextAttachment &operator=(const TextAttachment &) = delete;

    TextAttachmentCell *attachmentCell() const { return m_cell.get(); }
    /// Replaces the cell; the cell's attachment becomes this one. A null cell
    /// puts a default cell in its place.
    void setAttachmentCell(std::unique_ptr<TextAttachmentCell> cell);

    /// Optional file contents and their type identifier (none for tags).
    const std::optional<QByteArray> &contents() const { return m_contents; }
    void setContents(std::optional<QByteArray> contents) { m_contents = std::move(contents); }
    const QString &fileType() const { return m_fileType; }
    void setFileType(const QString &type) { m_fileType = type; }

    /// "NSTextAttachment"; subclasses return their own class name.
    QString className() const override;
    void encodeWithCoder(KeyedArchiver &coder) const override;
    bool initWithCoder(KeyedUnarchiver &coder) override;

private:
    std::unique_ptr<TextAttachmentCell> m_cell;
    std::optional<QByteArray> m_contents;
    QString m_fileType;
};

} // namespace orvane::platform
