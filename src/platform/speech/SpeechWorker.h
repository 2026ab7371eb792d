#pragma once
// The one thread on which all synthesis runs. Utterances of every channel wait
// in one list; the worker takes them in turn, one step at a time (a run of text
// or a command), so that a paused or fully buffered utterance never holds up
// another one (an export beside playback).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "EmbeddedCommandParser.h"
#include "SpeechOutput.h"
#include "SynthesizerBackend.h"

namespace orvane::platform {

/// The settings an utterance starts with; embedded commands change them as it goes.
struct UtteranceSettings {
    QString voiceName;
    double rate = 175;
    double volume = 1;
    bool literal = false;
    bool digitsLiteral = false;
    double pitchBase = 50;
    double pitchMod = 50;
};

/// One string being spoken on one channel.
struct Utterance {
    struct Step {
        SpeechPiece piece;
        /// A text run that ends with sentence or clause punctuation: keep its pause.
        bool endPause = false;
    };
    /// Parses `text` into steps.
    Utterance(const QString &text, UtteranceSettings settings, std::shared_ptr<SpeechOutput> output);

    std::vector<Step> steps;
    size_t next = 0;
    UtteranceSettings settings;
    std::shared_ptr<SpeechOutput> output;
    /// Samples written so far.
    uint64_t samples = 0;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> paused{false};
};

class SpeechWorker {
public:
    explicit SpeechWorker(std::shared_ptr<SynthesizerBackend> backend);
    ~SpeechWorker();

    void submit(std::shared_ptr<Utterance> utterance);
    /// Something an utterance waits for may have changed (room in its output,
    /// a resume, a cancellation).
    void wake();

    SynthesizerBackend &backend() const { return *m_backend; }

private:
    void run();
    /// Runs the next step; false when the utterance has no step left.
    bool step(Utterance &utterance);
    void synthesizeText(Utterance &utterance, const Utterance::Step &step);

    std::shared_ptr<SynthesizerBackend> m_backend;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<std::shared_ptr<Utterance>> m_utterances;
    bool m_stopping = false;
    bool m_woken = false;
    std::thread m_thread;
};

} // namespace orvane::platform
