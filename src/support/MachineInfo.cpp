/*
 * Reads machine facts from files under the /sys and /proc roots held in m_roots. Every file read
 * goes through readSmallFile, which gives an empty array for a missing file, so each query turns
 * an absent file into none or a fallback. Interfaces come from class/net, sorted by name. The
 * model comes from DMI and then the device tree, the clock from cpufreq and then cpuinfo. Memory
 * comes from the injected source (sysinfo for the default constructor) and then meminfo.
 */
#include "MachineInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/sysinfo.h>

#include <algorithm>

namespace orvane {

namespace {

/// Kernel attribute files are small; anything longer is not one.
constexpr qint64 MaximumAttributeSize = 64 * 1024;

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most MaximumAttributeSize bytes are read; a longer file is cut, not rejected.
    return file.read(MaximumAttributeSize);
}

std::optional<uint64_t> parseUnsigned(const QByteArray &text)
{
    bool ok = false;
    // trimmed drops the trailing newline kernel files carry; empty or non-numeric text fails
    // toULongLong and gives none.
    const qulonglong value = text.trimmed().toULongLong(&ok);
    return ok ? std::optional<uint64_t>(value) : std::nullopt;
}

std::optional<uint64_t> systemMemory()
{
    struct sysinfo info {};
    // A zero totalram counts as unreadable, so memorySizeBytes falls back to meminfo.
    if (sysinfo(&info) != 0 || info.totalram == 0)
        return std::nullopt;
    // A zero mem_unit counts as 1; for example 2097152 units of 4096 bytes give 8589934592 bytes.
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    return uint64_t(info.totalram) * unit;
}

/// "MemTotal:  8046120 kB" of a meminfo text, in bytes.
std::optional<uint64_t> memTotal(const QByteArray &meminfo)
{
    for (const QByteArray &line : meminfo.split('\n')) {
        if (!line.startsWith("MemTotal:"))
            continue;
        // mid(9) skips the nine characters of "MemTotal:", and simplified collapses the spaces, so
        // "MemTotal:  8046120 kB" gives "8046120" and "kB", that is 8239226880 bytes.
        QList<QByteArray> parts = line.mid(9).simplified().split(' ');
        const std::optional<uint64_t> value = parseUnsigned(parts.value(0));
        if (!value)
            return std::nullopt;
        const QByteArray unit = parts.value(1).toLower();
        if (unit == "kb")
            return *value * 1024;
        // Without a unit the value is taken as bytes, and any unit other than kB gives none; only
        // the first MemTotal line is looked at.
        return unit.isEmpty() ? value : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

MachineInfo::MachineInfo() : MachineInfo(Roots(), systemMemory) {}

MachineInfo::MachineInfo(Roots roots, MemorySource memory) : m_roots(std::move(roots)), m_memory(std::move(memory)) {}

QByteArray MachineInfo::readSysFile(const QString &relative) const
{
    return readSmallFile(QDir(m_roots.sys).filePath(relative));
}

QByteArray MachineInfo::readProcFile(const QString &relative) const
{
    return readSmallFile(QDir(m_roots.proc).filePath(relative));
}

QByteArray MachineInfo::parseMacAddress(const QByteArray &text)
{
    // The text must split into exactly six colon-separated parts.
    const QList<QByteArray> parts = text.trimmed().split(':');
    if (parts.size() != 6)
        return {};
    QByteArray bytes;
    for (const QByteArray &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // Each part must be exactly two hex digits, so "0:11:22:33:44:55" is rejected.
        if (!ok || part.size() != 2 || value > 0xFF)
            return {};
        bytes.append(char(value));
    }
    return bytes;
}

QList<MachineInfo::NetworkInterface> MachineInfo::networkInterfaces() const
{
    const QDir net(QDir(m_roots.sys).filePath(QStringLiteral("class/net")));
    QStringList names = net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    // Sorting by name fixes the order in which getPrimaryEthernetMACAddress picks the "first"
    // interface.
    std::sort(names.begin(), names.end());
    QList<NetworkInterface> interfaces;
    for (const QString &name : names) {
        const QDir dir(net.filePath(name));
        NetworkInterface entry;
        entry.name = name;
        const std::optional<uint64_t> type = parseUnsigned(readSmallFile(dir.filePath(QStringLiteral("type"))));
        // An unreadable type or one above 0xFFFF becomes -1, which never matches Ethernet's 1.
        entry.type = type && *type <= 0xFFFF ? int(*type) : -1;
        // Only the presence of a "device" entry is checked; its contents are never read.
        entry.isPhysical = QFileInfo::exists(dir.filePath(QStringLiteral("device")));
        entry.isWireless = QFileInfo::exists(dir.filePath(QStringLiteral("wireless"))) ||
                           QFileInfo::exists(dir.filePath(QStringLiteral("phy80211")));
        // A missing or malformed address becomes empty, which the identity's usability check
        // rejects.
        entry.macAddress = parseMacAddress(readSmallFile(dir.filePath(QStringLiteral("address"))));
        interfaces.append(entry);
    }
    return interfaces;
}

std::optional<QString> MachineInfo::hardwareModel() const
{
    QString model = QString::fromUtf8(readSysFile(QStringLiteral("class/dmi/id/product_name"))).trimmed();
    if (model.isEmpty()) {
        // Device-tree machines (most ARM boards) name themselves there, NUL-terminated.
        QByteArray text = readSysFile(QStringLiteral("firmware/devicetree/base/model"));
        // The device-tree text is cut at its first NUL byte.
        if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
            text.truncate(nul);
        model = QString::fromUtf8(text).trimmed();
    }
    // A model that is blank after trimming in both places gives none.
    if (model.isEmpty())
        return std::nullopt;
    return model;
}

std::optional<uint64_t> MachineInfo::cpuFrequencyHz() const
{
    // cpufreq gives kilohertz.
    for (const char *file : {"devices/system/cpu/cpu0/cpufreq/base_frequency",
                             "devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"}) {
        // cpufreq's kilohertz times 1000: 2400000 kHz gives 2400000000 Hz; a zero or unreadable
        // file moves on to the next.
        const std::optional<uint64_t> kHz = parseUnsigned(readSysFile(QString::fromLatin1(file)));
        if (kHz && *kHz > 0)
            return *kHz * 1000;
    }
    const QByteArray cpuinfo = readProcFile(QStringLiteral("cpuinfo"));
    for (const QByteArray &line : cpuinfo.split('\n')) {
        if (!line.startsWith("cpu MHz"))
            continue;
        const qsizetype colon = line.indexOf(':');
        bool ok = false;
        // A line without a colon yields 0 with ok false, which the range check then rejects.
        const double mhz = colon < 0 ? 0 : line.mid(colon + 1).trimmed().toDouble(&ok);
        // Only the first "cpu MHz" line counts; "2400.000" gives 2400000000 Hz, rounded by adding
        // 0.5, while an out-of-range value ends the search with none.
        if (ok && mhz > 0 && mhz < 1e7)
            return uint64_t(mhz * 1e6 + 0.5);
        break;
    }
    return std::nullopt;
}

std::optional<uint64_t> MachineInfo::memorySizeBytes() const
{
    // An injected source that returns none still falls back to meminfo.
    if (m_memory) {
        if (const std::optional<uint64_t> bytes = m_memory())
            return bytes;
    }
    return memTotal(readProcFile(QStringLiteral("meminfo")));
}

} // namespace orvane
