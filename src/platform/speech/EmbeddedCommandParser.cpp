/*
 * Parses text with embedded "[[...]]" command blocks into an ordered list of SpeechPiece values,
 * and cuts long text pieces into runs for synthesis. parse() scans for blocks, emits the text
 * before each block as a Text piece and hands each ";"-separated command to parseCommand, which
 * validates and clamps it. Every piece carries a UTF-16 location in the source string.
 * splitForSynthesis works on one Text piece and offsets each run's location from that piece's
 * location.
 */
#include "EmbeddedCommandParser.h"

#include <QList>
#include <QStringView>
#include <algorithm>
#include <cmath>

#include "SpeechTypes.h"

namespace orvane::platform {

namespace {

QString cleanedText(QStringView source)
{
    QString text = source.toString();
    for (QChar &c : text) {
        // Control characters become spaces one for one, so the text keeps the source's length and
        // its indexes.
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return text;
}

bool parseNumber(QStringView text, double *out)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // NaN and infinities are rejected even when the conversion itself succeeds.
    if (!ok || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

/// One command of a block, or nothing when it is unknown or malformed.
bool parseCommand(QStringView command, uint64_t location, SpeechPiece *out)
{
    command = command.trimmed();
    if (command.size() < 4)
        return false;
    const QStringView name = command.first(4);
    const QStringView argument = command.sliced(4).trimmed();
    // The name is exactly four letters followed by white space or by nothing: "rate200" and "rates
    // 2" are both rejected.
    if (command.size() > 4 && !command.at(4).isSpace())
        return false;
    out->location = location;
    double number = 0;
    if (name.compare(u"slnc", Qt::CaseInsensitive) == 0) {
        if (!parseNumber(argument, &number) || number < 0)
            return false;
        out->kind = SpeechPiece::Kind::Silence;
        // Fractions are dropped and huge values are capped: " slnc 250.7 " gives a silence of 250
        // ms.
        out->value = std::min(std::floor(number), EmbeddedCommandParser::MaximumSilenceMilliseconds);
        return true;
    }
    if (name.compare(u"rate", Qt::CaseInsensitive) == 0) {
        if (!parseNumber(argument, &number))
            return false;
        out->kind = SpeechPiece::Kind::Rate;
        out->value = std::clamp(number, SpeechRateMinimum, SpeechRateMaximum);
        return true;
    }
    if (name.compare(u"volm", Qt::CaseInsensitive) == 0) {
        if (!parseNumber(argument, &number))
            return false;
        out->kind = SpeechPiece::Kind::Volume;
        out->value = std::clamp(number, 0.0, 1.0);
        return true;
    }
    if (name.compare(u"char", Qt::CaseInsensitive) == 0) {
        out->kind = SpeechPiece::Kind::CharacterMode;
        // Only the exact arguments LTRL and NORM, in any case, are accepted.
        if (argument.compare(u"LTRL", Qt::CaseInsensitive) == 0)
            out->value = 1;
        else if (argument.compare(u"NORM", Qt::CaseInsensitive) == 0)
            out->value = 0;
        else
            return false;
        return true;
    }
    return false;
}

} // namespace

std::vector<SpeechPiece> EmbeddedCommandParser::parse(const QString &text)
{
    std::vector<SpeechPiece> pieces;
    const qsizetype length = text.size();
    qsizetype textStart = 0;
    qsizetype searchFrom = 0;
    auto flushText = [&](qsizetype end) {
        if (end > textStart) {
            SpeechPiece piece;
            piece.kind = SpeechPiece::Kind::Text;
            piece.location = uint64_t(textStart);
            piece.text = cleanedText(QStringView(text).sliced(textStart, end - textStart));
            pieces.push_back(std::move(piece));
        }
    };
    while (searchFrom < length) {
        const qsizetype open = text.indexOf(u"[[", searchFrom);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u"]]", open + 2);
        if (close < 0)
            break;
        // The innermost block is the command: a later "[[" before the "]]" wins.
        const qsizetype inner = text.lastIndexOf(u"[[", close - 1);
        // Example: in "a [[b [[slnc 5]]" the "]]" is found at 14 and the last "[[" before it at 6,
        // so "a [[b " is flushed as text and only "slnc 5" is parsed.
        const qsizetype blockStart = std::max(open, inner);
        flushText(blockStart);
        const QStringView content = QStringView(text).sliced(blockStart + 2, close - blockStart - 2);
        // Each command is judged on its own: an invalid one yields no piece, while the others of
        // the block still do, all located at the block's "[[".
        for (QStringView command : content.split(u';')) {
            SpeechPiece piece;
            if (parseCommand(command, uint64_t(blockStart), &piece))
                pieces.push_back(std::move(piece));
        }
        // Text resumes after the "]]". When no further opening or closing pair is found, the loop
        // stops and the rest, brackets included, is flushed as text by the final flushText.
        textStart = close + 2;
        searchFrom = close + 2;
    }
    flushText(length);
    return pieces;
}

std::vector<SpeechPiece> EmbeddedCommandParser::splitForSynthesis(const SpeechPiece &piece, int maxLength)
{
    std::vector<SpeechPiece> runs;
    const QString &text = piece.text;
    const qsizetype length = text.size();
    // Lengths below 16 are raised to 16.
    maxLength = std::max(maxLength, 16);
    qsizetype start = 0;
    while (start < length) {
        qsizetype end = length;
        if (length - start > maxLength) {
            const qsizetype limit = start + maxLength;
            qsizetype sentenceEnd = -1;
            qsizetype spaceEnd = -1;
            // Scans backwards from just before the limit. The first white space met is the latest
            // possible cut, and white space after ., !, ?, newline, ; or : ends the scan as a
            // sentence end. Cuts fall just after the white space.
            for (qsizetype i = limit - 1; i > start; --i) {
                const QChar c = text.at(i);
                if (c.isSpace()) {
                    if (spaceEnd < 0)
                        spaceEnd = i + 1;
                    const QChar before = text.at(i - 1);
                    if (before == u'.' || before == u'!' || before == u'?' || before == u'\n'
                        || before == u';' || before == u':') {
                        sentenceEnd = i + 1;
                        break;
                    }
                }
            }
            // Example with maxLength 16 on "One two. Three four five six": the first run is "One
            // two. " (9 units), the second is "Three four five " ending at 25, and "six" is the
            // last run. With no white space at all, the cut falls at the limit.
            end = sentenceEnd > start ? sentenceEnd : spaceEnd > start ? spaceEnd : limit;
            // Never between the halves of a pair; a lone high surrogate may end a run.
            if (text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
                ++end;
        }
        SpeechPiece run;
        run.kind = SpeechPiece::Kind::Text;
        run.location = piece.location + uint64_t(start);
        run.text = text.sliced(start, end - start);
        runs.push_back(std::move(run));
        start = end;
    }
    return runs;
}

} // namespace orvane::platform
