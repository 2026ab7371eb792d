#pragma once
// The markup of the first-launch help document. One paragraph per line; a line
// starting with "# " is a heading, preceded by a chapter tag of the same title.
// Inside a line:
//   {rate WPM} … {/rate}      a local rate pair
//   {volume V} … {/volume}    a local volume pair (0 to 1)
//   {spell} … {/spell}        a local text-mode pair (letter by letter)
//   {skip} … {/skip}          a local skip-text pair
//   {silence MS}              a silence tag
// Anything else is text. A malformed or unclosed tag fails the whole text.
#include "platform/foundation/AttributedString.h"

#include <QString>

#include <optional>

namespace orvane {

class Document;

class HelpDocumentMarkup {
public:
    /// The text with its tags; none (and `error` set) for malformed markup.
    static std::optional<platform::AttributedString> parse(const QString &markup, QString *error = nullptr);
    /// A new document holding the parsed text, out of edit mode.
    static bool fillDocument(Document &document, const QString &markup, QString *error = nullptr);
};

} // namespace orvane
