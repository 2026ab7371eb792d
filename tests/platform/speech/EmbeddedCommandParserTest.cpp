/*
 * Tests a parser that turns text containing [[…]] command blocks into ordered pieces (text runs
 * and commands with numeric values), each carrying its offset in the input, and a splitter that
 * cuts long text into runs for synthesis. The table test compares whole piece lists, and
 * `describe` prints what came out when they differ. The split test checks that the runs rejoin
 * into the input with continuous offsets, that they favour sentence ends, and that they never
 * split a surrogate pair.
 */
#include <gtest/gtest.h>

#include "platform/speech/EmbeddedCommandParser.h"

using namespace orvane::platform;
using Kind = SpeechPiece::Kind;

namespace {

// Text pieces carry value 0, and commands carry an empty text; location is the offset in the
// input's UTF-16 units.
SpeechPiece text(uint64_t location, const QString &t) { return {Kind::Text, t, location, 0}; }
SpeechPiece command(Kind kind, uint64_t location, double value) { return {kind, QString(), location, value}; }

struct ParseCase {
    const char *name;
    QString input;
    std::vector<SpeechPiece> expected;
};

// Renders pieces as kind, offset, text and value, so a failed comparison shows the whole list that
// was actually produced.
std::string describe(const std::vector<SpeechPiece> &pieces)
{
    std::string out;
    for (const SpeechPiece &piece : pieces)
        out += "{" + std::to_string(int(piece.kind)) + " @" + std::to_string(piece.location) + " '"
             + piece.text.toStdString() + "' " + std::to_string(piece.value) + "} ";
    return out;
}

} // namespace

TEST(EmbeddedCommandParser, parsesTableOfCases)
{
    // Offsets count every input unit, including dropped blocks. In "Hello [[slnc 500]] world",
    // "Hello " is 6 units and the block is 12, so the second text starts at 18. Commands in one
    // block all take the block's offset, and "[[rate 200; volm 0.5]]" is 22 units long. Silence
    // values are truncated (500.7 → 500), rate is clamped to 1–2000 and volume to at most 1.
    // Control characters become single spaces, so lengths stay the same.
    const std::vector<ParseCase> cases = {
        {"nominal: plain text", QStringLiteral("plain text"), {text(0, QStringLiteral("plain text"))}},
        {"nominal: silence splits the text", QStringLiteral("Hello [[slnc 500]] world"),
         {text(0, QStringLiteral("Hello ")), command(Kind::Silence, 6, 500), text(18, QStringLiteral(" world"))}},
        {"nominal: list in one block", QStringLiteral("[[rate 200; volm 0.5]]Hi"),
         {command(Kind::Rate, 0, 200), command(Kind::Volume, 0, 0.5), text(22, QStringLiteral("Hi"))}},
        {"nominal: character modes", QStringLiteral("[[char LTRL]]abc[[char NORM]]"),
         {command(Kind::CharacterMode, 0, 1), text(13, QStringLiteral("abc")), command(Kind::CharacterMode, 16, 0)}},
        {"nominal: formatted numbers and case", QStringLiteral("[[RATE 180.000000]][[slnc 500.7]]"),
         {command(Kind::Rate, 0, 180), command(Kind::Silence, 19, 500)}},
        {"robustness: unknown command dropped", QStringLiteral("a[[emph +]]b"),
         {text(0, QStringLiteral("a")), text(11, QStringLiteral("b"))}},
        {"robustness: unknown and known in one list", QStringLiteral("[[pbas 40; volm 0.25]]"),
         {command(Kind::Volume, 0, 0.25)}},
        {"robustness: unclosed block is text", QStringLiteral("see [[note"), {text(0, QStringLiteral("see [[note"))}},
        {"robustness: single brackets are text", QStringLiteral("array[1] and [x]]"),
         {text(0, QStringLiteral("array[1] and [x]]"))}},
        {"robustness: nested, innermost block wins", QStringLiteral("[[rate [[volm 0.5]] 200]]"),
         {text(0, QStringLiteral("[[rate ")), command(Kind::Volume, 7, 0.5), text(19, QStringLiteral(" 200]]"))}},
        {"robustness: argument not a number", QStringLiteral("[[rate fast]]x"), {text(13, QStringLiteral("x"))}},
        {"robustness: name glued to argument", QStringLiteral("[[rate100]]"), {}},
        {"robustness: empty block", QStringLiteral("[[]]"), {}},
        {"robustness: not a number", QStringLiteral("[[volm nan]][[rate inf]]"), {}},
        {"robustness: negative silence dropped", QStringLiteral("[[slnc -5]]"), {}},
        {"robustness: huge silence capped", QStringLiteral("[[slnc 1e20]]"),
         {command(Kind::Silence, 0, EmbeddedCommandParser::MaximumSilenceMilliseconds)}},
        {"robustness: rate and volume clamped", QStringLiteral("[[rate 99999; volm 3; rate 0]]"),
         {command(Kind::Rate, 0, 2000), command(Kind::Volume, 0, 1), command(Kind::Rate, 0, 1)}},
        {"robustness: control characters become spaces", QStringLiteral("a\u0001b\nc") + QChar(0) + QStringLiteral("d"),
         {text(0, QStringLiteral("a b c d"))}},
        {"robustness: bad mode argument", QStringLiteral("[[char XYZ]]"), {}},
    };
    for (const ParseCase &c : cases) {
        const auto pieces = EmbeddedCommandParser::parse(c.input);
        // The case name goes into the failure message, because each case reports on its own line.
        EXPECT_EQ(pieces, c.expected) << c.name << ": got " << describe(pieces);
    }
}

TEST(EmbeddedCommandParser, splitsLongTextAtSentencesWithoutLosingCharacters)
{
    // The emoji is a surrogate pair, so runs must not be cut between its two units.
    QString sentence = QStringLiteral("This is a sentence with an emoji \U0001F600 in it. ");
    QString long_;
    while (long_.size() < 3000)
        long_ += sentence;
    // 900 units with no space or sentence end, which forces cuts inside the run.
    long_ += QString(900, QLatin1Char('x')); // a run without any break
    const SpeechPiece piece = text(7, long_);
    const auto runs = EmbeddedCommandParser::splitForSynthesis(piece, 400);
    ASSERT_GT(runs.size(), 8u);
    QString joined;
    uint64_t expectedLocation = 7;
    for (const SpeechPiece &run : runs) {
        EXPECT_EQ(run.location, expectedLocation);
        // One unit over the 400 limit is allowed, leaving room to keep a surrogate pair whole at a
        // cut.
        EXPECT_LE(run.text.size(), 401);
        EXPECT_FALSE(run.text.back().isHighSurrogate());
        // Each run must start where the previous one ended, counting from the piece's own offset
        // of 7.
        expectedLocation += uint64_t(run.text.size());
        joined += run.text;
    }
    EXPECT_EQ(joined, long_);
    // Sentence ends are preferred over plain spaces.
    EXPECT_TRUE(runs.front().text.endsWith(QStringLiteral(". ")));

    // A lone high surrogate before a pair at the cut: the cut moves past the lone
    // one only, and the pair stays whole (found by fuzzing).
    for (int at = 14; at < 18; ++at) {
        // A lone high surrogate at `at`, then a pair at at+1 and at+2. With a limit of 16 and `at`
        // from 14 to 17, the cut falls on or next to these units.
        QString units(40, QLatin1Char('y'));
        units[at] = QChar(0xDADA);
        units[at + 1] = QChar(0xDADA);
        units[at + 2] = QChar(0xDDDA);
        const auto cut = EmbeddedCommandParser::splitForSynthesis(text(0, units), 16);
        QString rejoined;
        for (const SpeechPiece &run : cut) {
            // end is the input offset just past this run; a cut there must not fall between a high
            // and a low surrogate.
            const qsizetype end = qsizetype(run.location) + run.text.size();
            EXPECT_FALSE(end < units.size() && units.at(end - 1).isHighSurrogate() && units.at(end).isLowSurrogate())
                << "cut inside a pair at " << end;
            rejoined += run.text;
        }
        EXPECT_EQ(rejoined, units);
    }
}
