/*
 * Runs all synthesis on one background thread. An Utterance parses its text into steps: embedded
 * commands, plus text runs flagged for whether they keep their end pause. The worker loop takes
 * the first runnable utterance, runs exactly one step of it and moves it behind the others.
 * RunSink carries the engine's audio and word and sentence callbacks for one run into the
 * utterance's output, adding gain and sample offsets. The utterance list and the stop and wake
 * flags are shared under m_mutex, while cancelled and paused are atomics that other threads set
 * without the lock.
 */
#include "SpeechWorker.h"

#include <algorithm>
#include <cmath>

#include "SpeechTypes.h"

namespace orvane::platform {

namespace {

/// Receives one text run from the engine: converts code points to UTF-16 ranges
/// of the channel's string, applies the volume as sample gain and writes to the output.
class RunSink final : public SynthesisSink {
public:
    // m_utf16Of maps a code point index to its UTF-16 offset in the run. A surrogate pair adds one
    // entry but skips two units, so "a😀b" (size 4) gives 0, 1, 3, and the closing entry 4 lets an
    // end index equal to the code point count map to the end of the text.
    RunSink(Utterance &utterance, const SpeechPiece &piece)
        : m_utterance(utterance), m_text(piece.text), m_location(piece.location)
    {
        // Engine sample positions count from the start of this run; adding the samples already
        // written makes event positions count from the start of the utterance.
        m_start = utterance.samples;
        const QString &text = piece.text;
        m_utf16Of.reserve(size_t(text.size()) + 1);
        for (qsizetype i = 0; i < text.size(); ++i) {
            m_utf16Of.push_back(uint32_t(i));
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
        }
        m_utf16Of.push_back(uint32_t(text.size()));
        // Volume is read once per run, so a Volume command takes effect from the next text run;
        // values outside 0…1 are clamped.
        m_gain = std::clamp(utterance.settings.volume, 0.0, 1.0);
    }

    bool samples(const int16_t *data, size_t count) override
    {
        // Returning false asks the engine to stop. Cancellation is checked before writing and
        // again after, so a cancel that arrives during a write also stops the run.
        if (m_utterance.cancelled)
            return false;
        if (m_gain >= 1.0) {
            m_utterance.output->writeSamples(data, count);
        } else {
            // The scaled buffer is reused across calls. With volume 0.5, a sample of 1001 becomes
            // lround(500.5) = 501, because lround rounds halves away from zero.
            m_scaled.resize(count);
            for (size_t i = 0; i < count; ++i)
                m_scaled[i] = int16_t(std::lround(double(data[i]) * m_gain));
            m_utterance.output->writeSamples(m_scaled.data(), count);
        }
        m_utterance.samples += count;
        return !m_utterance.cancelled;
    }

    void word(uint64_t sample, uint32_t codePoint, uint32_t length) override
    {
        // Both indices are clamped to the closing entry, so a code point past the end maps to the
        // end of the text, and the span then comes out empty and is skipped.
        const size_t last = m_utf16Of.size() - 1;
        const uint32_t begin = m_utf16Of[std::min<size_t>(codePoint, last)];
        const uint32_t end = m_utf16Of[std::min<size_t>(size_t(codePoint) + length, last)];
        // The engine reads some symbols as several words; the extra ones point past the
        // symbol, at white space, and are not reported.
        if (end <= begin || QStringView(m_text).sliced(begin, end - begin).trimmed().isEmpty())
            return;
        SpeechEvent event;
        event.kind = SpeechEvent::Kind::Word;
        event.sample = m_start + sample;
        // Word ranges are shifted by the run's location, so they are reported relative to that
        // location rather than to the run itself.
        event.range = Range{m_location + begin, end - begin};
        m_utterance.output->addEvent(event);
    }

    void sentence(uint64_t sample) override
    {
        SpeechEvent event;
        event.kind = SpeechEvent::Kind::Sentence;
        event.sample = m_start + sample;
        // Sentence events carry a zero-length range at the start of the run.
        event.range = Range{m_location, 0};
        m_utterance.output->addEvent(event);
    }

private:
    Utterance &m_utterance;
    const QString &m_text;
    uint64_t m_location;
    uint64_t m_start = 0;
    double m_gain = 1;
    std::vector<uint32_t> m_utf16Of;
    std::vector<int16_t> m_scaled;
};

// An empty string counts as blank, since all_of holds on an empty range.
bool isBlank(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

/// Whether a run ends with punctuation that asks for a pause: a sentence or clause
/// end, possibly followed by closing quotes or brackets and white space. The engine
/// drops the pause at the end of every text it is given unless asked to keep it,
/// and every run is a text of its own.
bool endsWithPausePunctuation(const QString &text)
{
    qsizetype end = text.size();
    const auto isClosing = [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Punctuation_Close || category == QChar::Punctuation_FinalQuote ||
               category == QChar::Punctuation_InitialQuote || c == u'"' || c == u'\'';
    };
    // Trailing white space and quote or bracket marks are skipped first. In `He said "Stop."  `
    // the scan stops at the full stop, so the result is true.
    while (end > 0 && (text.at(end - 1).isSpace() || isClosing(text.at(end - 1))))
        --end;
    // A run made only of spaces and closing marks has no punctuation to keep a pause for.
    if (end == 0)
        return false;
    static const QString enders = QStringLiteral(".!?;:,\u2026\u3002\uFF01\uFF1F\uFF0C\uFF1B\uFF1A\u3001");
    return enders.contains(text.at(end - 1));
}

} // namespace

Utterance::Utterance(const QString &text, UtteranceSettings initial, std::shared_ptr<SpeechOutput> out)
    : settings(std::move(initial)), output(std::move(out))
{
    // Command pieces become steps as they are and never keep a pause. Blank text pieces are
    // dropped, and the rest are split into runs the engine can take one at a time.
    for (const SpeechPiece &piece : EmbeddedCommandParser::parse(text)) {
        if (piece.kind != SpeechPiece::Kind::Text) {
            steps.push_back({piece, false});
            continue;
        }
        if (isBlank(piece.text))
            continue;
        for (SpeechPiece &run : EmbeddedCommandParser::splitForSynthesis(piece))
            steps.push_back({std::move(run), false});
    }
    // Every run keeps the pause its punctuation asks for, the last one too: the
    // next utterance (the next segment of a reading, in another voice or language)
    // follows it without a pause of its own.
    for (Step &step : steps) {
        if (step.piece.kind == SpeechPiece::Kind::Text)
            step.endPause = endsWithPausePunctuation(step.piece.text);
    }
}

SpeechWorker::SpeechWorker(std::shared_ptr<SynthesizerBackend> backend) : m_backend(std::move(backend))
{
    // m_thread is declared after the mutex, condition and list, so they are already constructed
    // when run() starts using them.
    m_thread = std::thread([this] { run(); });
}

SpeechWorker::~SpeechWorker()
{
    {
        std::lock_guard lock(m_mutex);
        // Every queued utterance is marked cancelled under the lock, so a run in progress stops at
        // its next samples callback and join() does not wait for it to finish.
        m_stopping = true;
        for (auto &utterance : m_utterances)
            utterance->cancelled = true;
    }
    m_condition.notify_all();
    m_thread.join();
}

void SpeechWorker::submit(std::shared_ptr<Utterance> utterance)
{
    {
        std::lock_guard lock(m_mutex);
        m_utterances.push_back(std::move(utterance));
        // Setting m_woken cuts short the loop's timed wait, so new work starts without waiting out
        // the timeout.
        m_woken = true;
    }
    m_condition.notify_all();
}

void SpeechWorker::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_condition.notify_all();
}

void SpeechWorker::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        std::vector<std::shared_ptr<Utterance>> dropped;
        std::shared_ptr<Utterance> chosen;
        // One pass moves cancelled utterances to a local list and picks the first one that is not
        // paused and whose output has room. The ones skipped keep their order.
        for (auto it = m_utterances.begin(); it != m_utterances.end();) {
            if ((*it)->cancelled) {
                dropped.push_back(*it);
                it = m_utterances.erase(it);
                continue;
            }
            if (!chosen && !(*it)->paused && (*it)->output->canAccept()) {
                chosen = *it;
                it = m_utterances.erase(it);
                continue;
            }
            ++it;
        }
        if (chosen)
            m_utterances.push_back(chosen); // its turn comes again after the others
        if (!chosen && dropped.empty()) {
            // The timeout makes the loop poll again even when nobody calls wake(), for example
            // when room frees up in an output. m_woken is cleared after the wait so that a wake
            // arriving during a step is still seen at the next wait.
            m_condition.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_woken || m_stopping; });
            m_woken = false;
            continue;
        }
        // The lock is released while outputs are abandoned and a step runs, so submit() and wake()
        // never block on synthesis.
        lock.unlock();
        for (auto &utterance : dropped)
            utterance->output->abandon();
        dropped.clear();
        bool finished = false;
        if (chosen) {
            finished = !step(*chosen);
            if (chosen->cancelled)
                finished = false; // dropped on the next round
            else if (finished)
                chosen->output->finish();
        }
        lock.lock();
        // chosen is still in the list, because only this loop erases entries; an utterance with no
        // steps left is removed here after its output is finished.
        if (finished)
            m_utterances.erase(std::find(m_utterances.begin(), m_utterances.end(), chosen));
    }
    lock.unlock();
    // After a stop, every remaining utterance is abandoned, cancelled or not.
    for (auto &utterance : m_utterances)
        utterance->output->abandon();
}

bool SpeechWorker::step(Utterance &utterance)
{
    if (utterance.next >= utterance.steps.size())
        return false;
    // The index advances before the step runs, so a step whose synthesis is cut short is not
    // repeated.
    const Utterance::Step &step = utterance.steps[utterance.next++];
    const SpeechPiece &piece = step.piece;
    switch (piece.kind) {
    case SpeechPiece::Kind::Text:
        synthesizeText(utterance, step);
        break;
    case SpeechPiece::Kind::Silence: {
        // The command value is in milliseconds and is turned into a whole number of samples,
        // truncated; the samples count advances too, so later word positions stay aligned.
        const uint64_t count = uint64_t(piece.value * SpeechSampleRate / 1000.0);
        utterance.output->writeSilence(count);
        utterance.samples += count;
        break;
    }
    case SpeechPiece::Kind::Rate:
        utterance.settings.rate = piece.value;
        break;
    case SpeechPiece::Kind::Volume:
        utterance.settings.volume = piece.value;
        break;
    case SpeechPiece::Kind::CharacterMode:
        utterance.settings.literal = piece.value != 0;
        break;
    }
    // True while steps remain, so the call that runs the last step already reports the utterance
    // as finished and run() finishes its output in that same round.
    return utterance.next < utterance.steps.size();
}

void SpeechWorker::synthesizeText(Utterance &utterance, const Utterance::Step &step)
{
    SynthesisRequest request;
    request.voiceName = utterance.settings.voiceName;
    request.text = step.piece.text;
    request.rate = utterance.settings.rate;
    request.literal = utterance.settings.literal;
    request.digitsLiteral = utterance.settings.digitsLiteral;
    request.pitchBase = utterance.settings.pitchBase;
    request.pitchMod = utterance.settings.pitchMod;
    request.endPause = step.endPause;
    // The sink lives only for this call, and the settings it reads are the ones in force when this
    // text step is reached.
    RunSink sink(utterance, step.piece);
    m_backend->synthesize(request, sink);
}

} // namespace orvane::platform
