/*
 * Builds a fake machine out of files in a temporary directory: each setter writes one file under
 * sys or proc in the form the kernel gives it, and info() hands those two roots to MachineInfo.
 * Setters may run in any order and more than once, because write creates missing parent folders
 * and truncates, so the last call wins. QTemporaryDir removes the directory on destruction, so the
 * files last only as long as the FakeMachine.
 */
#include "FakeMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvane::test {

FakeMachine::FakeMachine()
{
    // The empty class/net folder exists from the start, so a machine without interfaces still has
    // a folder to list.
    QDir(m_dir.path()).mkpath(QStringLiteral("sys/class/net"));
    QDir(m_dir.path()).mkpath(QStringLiteral("proc"));
}

void FakeMachine::write(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A file that cannot be opened is left unwritten with no report, so readers see it as missing.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
}

void FakeMachine::writeSysFile(const QString &relative, const QByteArray &contents)
{
    write(m_dir.filePath(QStringLiteral("sys/") + relative), contents);
}

void FakeMachine::addInterface(const QString &name, const QString &address, int type, bool physical, bool wireless)
{
    const QString dir = QStringLiteral("class/net/") + name + u'/';
    writeSysFile(dir + QStringLiteral("address"), address.toLatin1() + '\n');
    writeSysFile(dir + QStringLiteral("type"), QByteArray::number(type) + '\n');
    // Only the presence of the empty device or wireless folder marks an entry as physical or
    // wireless.
    if (physical)
        QDir().mkpath(m_dir.filePath(QStringLiteral("sys/") + dir + QStringLiteral("device")));
    if (wireless)
        QDir().mkpath(m_dir.filePath(QStringLiteral("sys/") + dir + QStringLiteral("wireless")));
}

void FakeMachine::setProductName(const QString &model)
{
    writeSysFile(QStringLiteral("class/dmi/id/product_name"), model.toUtf8() + '\n');
}

void FakeMachine::setDeviceTreeModel(const QByteArray &model)
{
    // The device-tree model ends in a NUL byte rather than a newline.
    writeSysFile(QStringLiteral("firmware/devicetree/base/model"), model + '\0');
}

void FakeMachine::setBaseFrequencyKHz(quint64 kHz)
{
    writeSysFile(QStringLiteral("devices/system/cpu/cpu0/cpufreq/base_frequency"), QByteArray::number(kHz) + '\n');
}

void FakeMachine::setCpuInfo(const QByteArray &text)
{
    write(m_dir.filePath(QStringLiteral("proc/cpuinfo")), text);
}

void FakeMachine::setMemInfo(const QByteArray &text)
{
    write(m_dir.filePath(QStringLiteral("proc/meminfo")), text);
}

MachineInfo FakeMachine::info() const
{
    return MachineInfo({m_dir.filePath(QStringLiteral("sys")), m_dir.filePath(QStringLiteral("proc"))});
}

void fillReferenceMachine(FakeMachine &machine)
{
    machine.addInterface(QStringLiteral("enp0s31f6"), QStringLiteral("00:11:22:33:44:55"));
    machine.setProductName(QStringLiteral("MacBookPro11,5"));
    machine.setBaseFrequencyKHz(2600000);
    // 8388608 kB is 8 GiB, which the tests expect as 8.00 GB, so MemTotal is the line that counts,
    // not MemFree.
    machine.setMemInfo("MemTotal:        8388608 kB\nMemFree:          123 kB\n");
}

} // namespace orvane::test
