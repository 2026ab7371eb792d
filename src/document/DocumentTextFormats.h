#pragma once
// The text formats a document imports and exports, behind one small header so
// that the document code does not depend on each reader and writer.
#include "platform/foundation/AttributedString.h"

#include <QByteArray>
#include <optional>

namespace orvane::platform {
class FileWrapper;
}

namespace orvane {

class DocumentTextFormats {
public:
    DocumentTextFormats() = delete;

    /// RTF, HTML or plain text (format detected); none when the data cannot be read.
    static std::optional<platform::AttributedString> readAttributedText(const QByteArray &data);
    /// The text of an RTFD folder without its attachments; none when it cannot be read.
    static std::optional<platform::AttributedString> readRtfd(const platform::FileWrapper &folder);
    /// The RTF of `text` without its tags.
    static QByteArray rtfWithoutTags(const platform::AttributedString &text);
    /// The UTF-8 plain text of `text` without its tags.
    static QByteArray plainTextWithoutTags(const platform::AttributedString &text);
};

} // namespace orvane
