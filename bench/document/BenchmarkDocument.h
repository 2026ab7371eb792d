#pragma once
// The document of the document benchmarks: 1 MB of text with 10,000 tags (rate
// pairs, chapters and custom tags) and 20 custom tag templates. The document and
// the window benchmarks open the same document.
#include "document/Document.h"

#include <memory>

namespace orvane {

/// A new document holding the benchmark text and templates (the same every
/// time). `megabytes` scales the text and its tags (10,000 tags per megabyte);
/// the templates stay 20.
std::unique_ptr<Document> makeBenchmarkDocument(double megabytes = 1.0);

} // namespace orvane
