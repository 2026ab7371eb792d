// Any text handed to a speech channel is split at its embedded commands. The
// pieces must stay inside the text, in order, text pieces as long as their
// source and free of control characters, values in their ranges; cutting a long
// piece for synthesis must keep every character and never split a surrogate pair.
#include "platform/speech/EmbeddedCommandParser.h"
#include "support/FuzzSupport.h"

#include <cmath>

using namespace orvane::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Half the inputs as UTF-8 (commands are typed), half as raw UTF-16 units
    // (lone surrogates and every control character).
    const QString text = size > 0 && data[0] % 2
        ? QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1))
        : QString(reinterpret_cast<const QChar *>(data + (size > 0)), qsizetype(size > 0 ? (size - 1) / 2 : 0));
    const auto pieces = EmbeddedCommandParser::parse(text);
    uint64_t previousEnd = 0;
    for (const SpeechPiece &piece : pieces) {
        ORVANE_FUZZ_CHECK(piece.location >= previousEnd && piece.location <= uint64_t(text.size()));
        switch (piece.kind) {
        case SpeechPiece::Kind::Text:
            ORVANE_FUZZ_CHECK(!piece.text.isEmpty() && piece.location + uint64_t(piece.text.size()) <= uint64_t(text.size()));
            for (QChar c : piece.text)
                ORVANE_FUZZ_CHECK(c.unicode() >= 0x20);
            previousEnd = piece.location + uint64_t(piece.text.size());
            for (const SpeechPiece &run : EmbeddedCommandParser::splitForSynthesis(piece, 16)) {
                ORVANE_FUZZ_CHECK(run.kind == SpeechPiece::Kind::Text && run.location >= piece.location);
                ORVANE_FUZZ_CHECK(run.location + uint64_t(run.text.size()) <= previousEnd);
                // Never between the two halves of a surrogate pair.
                const qsizetype end = qsizetype(run.location - piece.location) + run.text.size();
                ORVANE_FUZZ_CHECK(!run.text.isEmpty());
                ORVANE_FUZZ_CHECK(!run.text.back().isHighSurrogate() || end == piece.text.size()
                                  || !piece.text.at(end).isLowSurrogate());
                ORVANE_FUZZ_CHECK(QStringView(piece.text).sliced(qsizetype(run.location - piece.location), run.text.size())
                      == run.text);
            }
            break;
        case SpeechPiece::Kind::Silence:
            ORVANE_FUZZ_CHECK(piece.value >= 0 && piece.value <= EmbeddedCommandParser::MaximumSilenceMilliseconds);
            previousEnd = piece.location;
            break;
        case SpeechPiece::Kind::Volume:
            ORVANE_FUZZ_CHECK(piece.value >= 0 && piece.value <= 1);
            previousEnd = piece.location;
            break;
        case SpeechPiece::Kind::Rate:
            ORVANE_FUZZ_CHECK(std::isfinite(piece.value) && piece.value > 0);
            previousEnd = piece.location;
            break;
        case SpeechPiece::Kind::CharacterMode:
            ORVANE_FUZZ_CHECK(piece.value == 0 || piece.value == 1);
            previousEnd = piece.location;
            break;
        }
    }
    return 0;
}
