#pragma once
// Facts about the machine that the support features report: its network
// interfaces with their hardware addresses, the hardware model name, the
// processor clock and the memory size. They are read from the kernel's /sys and
// /proc trees (and sysinfo()), whose roots a test may point at a folder of its
// own. Nothing is kept: every call reads anew, from any thread.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvane {

class MachineInfo {
public:
    /// One entry of <sys>/class/net.
    struct NetworkInterface {
        QString name;
        /// The ARP hardware type of "type" (1 for Ethernet); -1 when unreadable.
        int type = -1;
        /// Backed by a device ("device" present), not a virtual interface.
        bool isPhysical = false;
        /// A wireless interface ("wireless" or "phy80211" present).
        bool isWireless = false;
        /// The six bytes of "address"; empty when it is missing or not six bytes.
        QByteArray macAddress;
    };

    struct Roots {
        QString sys = QStringLiteral("/sys");
        QString proc = QStringLiteral("/proc");
    };
    /// The total memory in bytes; none when it cannot be read.
    using MemorySource = std::function<std::optional<uint64_t>()>;

    /// The running machine: /sys, /proc and sysinfo().
    MachineInfo();
    /// The trees under `roots`; memory from `memory`, or when it is empty from
    /// <proc>/meminfo.
    explicit MachineInfo(Roots roots, MemorySource memory = {});

    const Roots &roots() const { return m_roots; }

    /// The interfaces, sorted by name.
    QList<NetworkInterface> networkInterfaces() const;
    /// The hardware model name: the firmware's product name
    /// (<sys>/class/dmi/id/product_name), else the device tree's model; none
    /// when neither can be read or both are empty.
    std::optional<QString> hardwareModel() const;
    /// The processor's nominal clock in hertz: cpufreq's base frequency, else its
    /// highest frequency, else the first "cpu MHz" of <proc>/cpuinfo.
    std::optional<uint64_t> cpuFrequencyHz() const;
    /// The memory size in bytes.
    std::optional<uint64_t> memorySizeBytes() const;

    /// "00:11:22:33:44:55" as six bytes; empty for anything else.
    static QByteArray parseMacAddress(const QByteArray &text);

private:
    QByteArray readSysFile(const QString &relative) const;
    QByteArray readProcFile(const QString &relative) const;

    Roots m_roots;
    MemorySource m_memory;
};

} // namespace orvane
