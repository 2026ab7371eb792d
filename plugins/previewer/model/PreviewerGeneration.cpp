/*
 * Reads a file into a Document built with the shared previewer decoder and turns the start of its
 * text into RTF.
 */
#include "previewer/model/PreviewerGeneration.h"

#include "previewer/model/PreviewerTextDecoder.h"
#include "platform/text/RtfWriter.h"

#include <QUrl>

namespace orvane::plugins {

using platform::Range;

std::unique_ptr<Document> PreviewerGeneration::readDocument(const char *url, const char *contentType)
{
    if (!url)
        return nullptr;
    // One decoder for the process, shared by every document; its constructor registers the tag
    // classes once.
    static const auto decoder = std::make_shared<const PreviewerTextDecoder>();
    auto document = std::make_unique<Document>(decoder);
    // StrictMode leaves a malformed URL invalid rather than repaired, so it yields null.
    const QUrl fileUrl = QUrl::fromEncoded(QByteArray(url), QUrl::StrictMode);
    if (!fileUrl.isValid() || !document->readFromUrl(fileUrl, QString::fromUtf8(contentType), nullptr))
        return nullptr;
    return document;
}

QByteArray PreviewerGeneration::rtfData(const Document &document, uint64_t maximumCharacters)
{
    const platform::AttributedString &text = document.textStorage().attributedString();
    uint64_t length = std::min(text.length(), maximumCharacters);
    // Half a character would come out as a broken one.
    if (length < text.length() && length > 0 && text.string().at(qsizetype(length - 1)).isHighSurrogate())
        --length;
    // An uncut text is written directly, with no substring copy.
    if (length == text.length())
        return platform::RtfWriter::write(text);
    return platform::RtfWriter::write(text.attributedSubstring(Range{0, length}));
}

} // namespace orvane::plugins
