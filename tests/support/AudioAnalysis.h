#pragma once
// Measures audio the way a listener's tools would: files are decoded by sox
// (AIFF, WAV) or, for compressed formats, by ffmpeg into a WAV file that sox
// then reads. Silences, loudness and lengths are computed on the decoded samples.
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::test::audio {

/// Mono 16-bit samples at their own rate.
struct Decoded {
    std::vector<int16_t> samples;
    int rate = 0;
    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0; }
};

/// A silent stretch between two sounds.
struct Gap {
    double startSeconds = 0;
    double milliseconds = 0;
};

/// Standard output of a command, or none when it cannot run or fails.
inline std::optional<QByteArray> run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(timeoutMs))
        return std::nullopt;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

/// The file's samples through sox (mixed to mono); compressed files go through ffmpeg first.
inline Decoded decode(const QString &path)
{
    Decoded decoded;
    QString readable = path;
    QTemporaryDir scratch;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("aiff") && suffix != QLatin1String("aif") && suffix != QLatin1String("wav")) {
        readable = scratch.filePath(QStringLiteral("decoded.wav"));
        if (!run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                            QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), readable}))
            return decoded;
    }
    const auto rate = run(QStringLiteral("soxi"), {QStringLiteral("-r"), readable});
    const auto raw = run(QStringLiteral("sox"), {readable, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
                                                 QStringLiteral("signed-integer"), QStringLiteral("-b"), QStringLiteral("16"),
                                                 QStringLiteral("-L"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-")});
    if (!rate || !raw)
        return decoded;
    decoded.rate = rate->trimmed().toInt();
    decoded.samples.resize(size_t(raw->size()) / 2);
    for (size_t i = 0; i < decoded.samples.size(); ++i) {
        const auto lo = uint8_t(raw->at(qsizetype(2 * i)));
        const auto hi = uint8_t(raw->at(qsizetype(2 * i + 1)));
        decoded.samples[i] = int16_t(uint16_t(lo | (hi << 8)));
    }
    return decoded;
}

/// ffprobe's view of a file: its container and its first stream.
struct Probe {
    QJsonObject format;
    QJsonObject stream;
    QString formatText(const char *key) const { return format.value(QLatin1String(key)).toString(); }
    QString streamText(const char *key) const { return stream.value(QLatin1String(key)).toString(); }
};

inline Probe probe(const QString &path)
{
    const auto json = run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                                                      QStringLiteral("-show_streams"), QStringLiteral("-of"),
                                                      QStringLiteral("json"), path});
    if (!json)
        return {};
    const QJsonObject root = QJsonDocument::fromJson(*json).object();
    return {root.value(QStringLiteral("format")).toObject(), root.value(QStringLiteral("streams")).toArray().at(0).toObject()};
}

/// Root mean square of the samples (0 to 32768).
inline double rms(const std::vector<int16_t> &samples)
{
    double sum = 0;
    for (int16_t s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

/// Whether a sample is sound rather than the engine's near-silence (or a lossy
/// codec's noise in a pause).
inline bool isSound(int16_t sample, int floor) { return std::abs(int(sample)) > floor; }

/// Index of the first and one past the last sample above `floor`; {0, 0} when silent.
inline std::pair<size_t, size_t> soundBounds(const std::vector<int16_t> &samples, int floor = 300)
{
    const auto first = std::find_if(samples.begin(), samples.end(), [&](int16_t s) { return isSound(s, floor); });
    if (first == samples.end())
        return {0, 0};
    const auto last = std::find_if(samples.rbegin(), samples.rend(), [&](int16_t s) { return isSound(s, floor); });
    return {size_t(first - samples.begin()), size_t(samples.rend() - last)};
}

/// Seconds from the first to the last sound.
inline double spokenSeconds(const Decoded &audio, int floor = 300)
{
    const auto [first, end] = soundBounds(audio.samples, floor);
    return audio.rate > 0 ? double(end - first) / audio.rate : 0;
}

/// Milliseconds of silence after the last sound.
inline double trailingSilenceMs(const Decoded &audio, int floor = 300)
{
    const auto [first, end] = soundBounds(audio.samples, floor);
    return audio.rate > 0 ? double(audio.samples.size() - end) * 1000.0 / audio.rate : 0;
}

/// Silent stretches of at least `minimumMs` between the first and the last sound.
inline std::vector<Gap> gaps(const Decoded &audio, double minimumMs, int floor = 300)
{
    std::vector<Gap> found;
    const auto [first, end] = soundBounds(audio.samples, floor);
    size_t quietSince = 0;
    bool quiet = false;
    for (size_t i = first; i < end; ++i) {
        if (!isSound(audio.samples[i], floor)) {
            if (!quiet)
                quietSince = i;
            quiet = true;
            continue;
        }
        if (quiet) {
            const double ms = double(i - quietSince) * 1000.0 / audio.rate;
            if (ms >= minimumMs)
                found.push_back({double(quietSince) / audio.rate, ms});
        }
        quiet = false;
    }
    return found;
}

/// Longest silent stretch anywhere in the audio, in milliseconds.
inline double longestSilenceMs(const Decoded &audio, int floor = 300)
{
    size_t longest = 0;
    size_t run = 0;
    for (int16_t s : audio.samples) {
        run = isSound(s, floor) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return audio.rate > 0 ? double(longest) * 1000.0 / audio.rate : 0;
}

} // namespace orvane::test::audio
