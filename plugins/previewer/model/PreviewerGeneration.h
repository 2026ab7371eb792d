#pragma once
// What the two generator entries share: reading the file with the previewer's
// build of the document, and the RTF of the start of its text.
#include "model/Document.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

namespace orvane::plugins {

class PreviewerGeneration {
public:
    PreviewerGeneration() = delete;

    /// A thumbnail shows at most this many characters (UTF-16 code units) of the text.
    static constexpr uint64_t MaximumThumbnailCharacters = 2000000;

    /// The document read from the "file:" URL `url` as `contentType`, no error
    /// asked for; null when it cannot be read.
    static std::unique_ptr<Document> readDocument(const char *url, const char *contentType);
    /// The RTF of the first `maximumCharacters` of the document's text (never
    /// ending inside a surrogate pair).
    static QByteArray rtfData(const Document &document, uint64_t maximumCharacters);
};

} // namespace orvane::plugins
