#pragma once
// A machine made of files: a /sys and a /proc tree in a temporary folder, filled
// by the test, and the MachineInfo that reads them.
#include "support/MachineInfo.h"

#include <QTemporaryDir>

namespace orvane::test {

class FakeMachine {
public:
    FakeMachine();

    /// An entry of class/net; `physical` gives it a "device", `wireless` a "wireless" folder.
    void addInterface(const QString &name, const QString &address, int type = 1, bool physical = true,
                      bool wireless = false);
    void setProductName(const QString &model);
    void setDeviceTreeModel(const QByteArray &model);
    /// cpufreq's base frequency in kHz.
    void setBaseFrequencyKHz(quint64 kHz);
    void setCpuInfo(const QByteArray &text);
    void setMemInfo(const QByteArray &text);
    /// A file below the sys root.
    void writeSysFile(const QString &relative, const QByteArray &contents);

    /// Reads the fake trees; memory from meminfo.
    MachineInfo info() const;
    QString root() const { return m_dir.path(); }

private:
    void write(const QString &path, const QByteArray &contents);
    QTemporaryDir m_dir;
};

/// The machine of the edge cases: Ethernet 00:11:22:33:44:55, a MacBookPro11,5,
/// 2.6 GHz and 8 GiB.
void fillReferenceMachine(FakeMachine &machine);

} // namespace orvane::test
