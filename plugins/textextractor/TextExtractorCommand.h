#pragma once
// The text extractor for indexers: `orvane-extract-text [--type TYPE] FILE`.
// Loads the indexer plug-in as the desktop's metadata service would, has it
// import FILE (of TYPE, or the type its name and contents give) and writes the
// document's text to stdout as UTF-8. Exit status 0 when the text was written;
// otherwise nothing goes to stdout, a line goes to stderr and the status is 1
// (2 for a wrong command line).
#include <QStringList>

#include <cstdio>

namespace orvane::plugins {

class TextExtractorCommand {
public:
    TextExtractorCommand() = delete;

    /// Runs the command with `arguments` (without the program name), writing the text to `out`.
    static int run(const QStringList &arguments, std::FILE *out);
};

} // namespace orvane::plugins
