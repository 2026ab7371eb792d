/*
 * Produces predictable speech output for tests. synthesize() records the request and computes the
 * total sample count from the number of code points. It reports a sentence at 0 and one word per
 * run of non-space code points, at positions spread evenly over that total. It then delivers the
 * square-wave samples in blocks of 1024 until they are done or the sink refuses them.
 */
#include "FakeSynthesizer.h"

#include <QList>
#include <algorithm>
#include <cmath>

#include "SpeechTypes.h"

namespace orvane::platform {

FakeSynthesizer::FakeSynthesizer()
{
    m_voices = {
        {QStringLiteral("fake/en-US"), QStringLiteral("Fake English"), QStringLiteral("en-us"), 1, 0},
        {QStringLiteral("fake/de"), QStringLiteral("Fake German"), QStringLiteral("de"), 1, 0},
        {QStringLiteral("fake/fr-FR"), QStringLiteral("Fake French"), QStringLiteral("fr-fr"), 1, 0},
    };
}

std::vector<BackendVoice> FakeSynthesizer::listVoices()
{
    std::lock_guard lock(m_mutex);
    return m_voices;
}

void FakeSynthesizer::setVoices(std::vector<BackendVoice> voices)
{
    std::lock_guard lock(m_mutex);
    m_voices = std::move(voices);
}

std::vector<SynthesisRequest> FakeSynthesizer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

uint64_t FakeSynthesizer::samplesFor(uint64_t codePoints, double rate, bool literal)
{
    // At the default rate each code point takes SamplesPerCodePoint samples; doubling the rate
    // halves that, and spelling doubles it. For example, 5 code points at the default rate give
    // 500 samples, or 1000 when literal.
    const double perCodePoint = SamplesPerCodePoint * SpeechRateDefault / std::clamp(rate, SpeechRateSlowest, SpeechRateFastest);
    return uint64_t(std::llround(double(codePoints) * perCodePoint * (literal ? 2 : 1)));
}

bool FakeSynthesizer::synthesize(const SynthesisRequest &request, SynthesisSink &sink)
{
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    const QList<uint> codePoints = request.text.toUcs4();
    const uint64_t total = samplesFor(uint64_t(codePoints.size()), request.rate, request.literal);
    auto sampleAt = [&](qsizetype index) {
        // Example: "Hi. Yo" has 6 code points and 600 samples. The word "Yo" at code point 4
        // starts at sample 400, where a sentence is also reported because the word follows ". ".
        return codePoints.isEmpty() ? 0 : total * uint64_t(index) / uint64_t(codePoints.size());
    };
    sink.sentence(0);
    for (qsizetype i = 0; i < codePoints.size();) {
        if (QChar::isSpace(char32_t(codePoints[i]))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < codePoints.size() && !QChar::isSpace(char32_t(codePoints[end])))
            ++end;
        if (i > 0 && codePoints[i - 1] == ' ' && i > 1 && codePoints[i - 2] == '.')
            sink.sentence(sampleAt(i));
        // Word locations and lengths count code points, not UTF-16 units.
        sink.word(sampleAt(i), uint32_t(i), uint32_t(end - i));
        i = end;
    }
    // In blocks, as a real engine delivers them, so that cancellation is seen between blocks.
    std::vector<int16_t> block(1024);
    for (uint64_t done = 0; done < total;) {
        const size_t count = size_t(std::min<uint64_t>(block.size(), total - done));
        for (size_t k = 0; k < count; ++k)
            block[k] = ((done + k) % 2) ? -Amplitude : Amplitude;
        // A refusing sink ends synthesis early, which still counts as success.
        if (!sink.samples(block.data(), count))
            return true;
        done += count;
    }
    return true;
}

} // namespace orvane::platform
