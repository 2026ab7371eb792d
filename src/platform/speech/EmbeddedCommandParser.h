#pragma once
// Turns a string with embedded speech commands into the pieces the worker
// synthesises one after another: text runs and the commands between them.
//
// Commands are written "[[name argument]]", several separated by ";" in one
// block: "[[rate 200; volm 0.5]]". Known commands: "slnc N" (N ms of silence),
// "rate R" (words per minute), "volm V" (0 to 1), "char LTRL" / "char NORM"
// (spell character by character / read normally). Unknown or malformed commands
// are dropped with their block. A "[[" without a later "]]" is plain text; when
// another "[[" comes before the "]]", only the innermost block is a command and
// the earlier brackets stay text.
#include <QString>
#include <cstdint>
#include <vector>

namespace orvane::platform {

struct SpeechPiece {
    enum class Kind { Text, Silence, Rate, Volume, CharacterMode };
    Kind kind = Kind::Text;
    /// Text pieces: the text with control characters (U+0000–U+001F) turned into
    /// spaces, as long as its source so that indexes stay aligned.
    QString text;
    /// UTF-16 location in the parsed string: of the text, or of the command's block.
    uint64_t location = 0;
    /// Silence: milliseconds; Rate: words per minute (clamped to the accepted range);
    /// Volume: 0…1 (clamped); CharacterMode: 1 literal, 0 normal.
    double value = 0;

    friend bool operator==(const SpeechPiece &, const SpeechPiece &) = default;
};

class EmbeddedCommandParser {
public:
    /// Splits `text` at every command block. Text runs made only of white space are
    /// kept (they still separate words); empty runs are left out.
    static std::vector<SpeechPiece> parse(const QString &text);

    /// Cuts a long text piece into runs of at most about `maxLength` UTF-16 units,
    /// preferring sentence ends, then white space; never inside a surrogate pair.
    /// Each run keeps its own location.
    static std::vector<SpeechPiece> splitForSynthesis(const SpeechPiece &piece, int maxLength = 400);

    /// Longest silence one command may ask for (about 115 days); longer values are cut.
    static constexpr double MaximumSilenceMilliseconds = 1e10;
};

} // namespace orvane::platform
