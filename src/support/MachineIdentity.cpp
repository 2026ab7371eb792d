/*
 * Derives the machine identifier from MachineInfo. An interface is chosen from
 * networkInterfaces(), and the hardware model name becomes a 16-bit code through a prefix table.
 * getMachineIdentifier places the code's two bytes among the six address bytes, and
 * machineIdentifierString writes the eight bytes in hex, or null when no interface qualifies.
 * Nothing is cached: each call lists the interfaces and reads the model anew.
 */
#include "MachineIdentity.h"

#include <limits>

namespace orvane {

namespace {

constexpr int EthernetHardwareType = 1; // ARPHRD_ETHER

bool usable(const MachineInfo::NetworkInterface &entry)
{
    // Usable means Ethernet type, backed by a device, and a six-byte address that is not all zero
    // bytes.
    return entry.type == EthernetHardwareType && entry.isPhysical && entry.macAddress.size() == 6 &&
           entry.macAddress.count('\0') != 6;
}

/// sscanf's "%d" on the text at `pos`: optional white space and sign, then
/// digits (saturated); false when no digit follows.
bool scanInteger(const QString &text, qsizetype &pos, int64_t &value)
{
    qsizetype i = pos;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    const qsizetype digits = i;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        magnitude = std::min<int64_t>(magnitude * 10 + (text[i].unicode() - u'0'), std::numeric_limits<int>::max());
    // With no digit after the optional sign, pos is left unchanged and value untouched.
    if (i == digits)
        return false;
    value = negative ? -magnitude : magnitude;
    pos = i;
    return true;
}

/// major × 16 + minor read as "%d,%d" after the prefix; a part that cannot be
/// read counts 0.
int64_t modelVersion(const QString &text, qsizetype start)
{
    int64_t major = 0, minor = 0;
    qsizetype pos = start;
    // The minor part is read only after a major part and a comma; for "MacBookPro5,1" from
    // position 10 this gives 5 × 16 + 1 = 81.
    if (scanInteger(text, pos, major) && pos < text.size() && text[pos] == u',') {
        ++pos;
        scanInteger(text, pos, minor);
    }
    return major * 16 + minor;
}

} // namespace

int getPrimaryEthernetMACAddress(const MachineInfo &machine, MacAddress &address)
{
    address.fill(0);
    const QList<MachineInfo::NetworkInterface> interfaces = machine.networkInterfaces();
    const MachineInfo::NetworkInterface *chosen = nullptr;
    // The first pass takes the first wired usable interface in name order.
    for (const auto &entry : interfaces) {
        if (usable(entry) && !entry.isWireless) {
            chosen = &entry;
            break;
        }
    }
    // This fallback assigns only while nothing is chosen, so it keeps the first usable interface
    // of any kind.
    for (const auto &entry : interfaces) {
        if (!chosen && usable(entry))
            chosen = &entry;
    }
    // On failure the address stays as the six zero bytes filled above.
    if (!chosen)
        return MachineIdentityNoInterface;
    for (int i = 0; i < 6; ++i)
        address[size_t(i)] = uint8_t(chosen->macAddress[i]);
    return MachineIdentitySuccess;
}

uint16_t modelCodeForModelName(const QString &model)
{
    struct Prefix {
        const char16_t *text;
        int code;
        bool versioned;
    };
    // "MacBookPro" comes before "MacBook", which it begins with.
    static constexpr Prefix prefixes[] = {
        {u"AAPL", 0x200, false},       {u"iMac", 0x300, false},    {u"PowerBook", 0x400, true},
        {u"PowerMac", 0x500, true},    {u"RackMac", 0x600, true},  {u"MacBookPro", 0x700, true},
        {u"MacBook", 0x800, true},     {u"MacPro", 0x900, true},   {u"Xserve", 0xA00, true},
    };
    // The first prefix that matches in table order wins, which is why longer names that begin with
    // a shorter one come earlier.
    for (const Prefix &prefix : prefixes) {
        const QString text = QString::fromUtf16(prefix.text);
        if (!model.startsWith(text))
            continue;
        // For example "MacBookPro5,1" gives 0x700 + 81 = 0x751; an unversioned prefix such as
        // "iMac" gives 0x300 whatever follows it.
        const int64_t code = prefix.code + (prefix.versioned ? modelVersion(model, text.size()) : 0);
        // Masking keeps the low 16 bits, so a large or negative version wraps around.
        return uint16_t(uint64_t(code) & 0xFFFF);
    }
    // A model matching no prefix gets 0x100, which differs from the 0 used for an unreadable
    // model.
    return 0x100;
}

uint16_t machineModelCode(const MachineInfo &machine)
{
    const std::optional<QString> model = machine.hardwareModel();
    return model ? modelCodeForModelName(*model) : 0;
}

int getMachineIdentifier(const MachineInfo &machine, MachineIdentifier &identifier)
{
    MacAddress mac;
    const int status = getPrimaryEthernetMACAddress(machine, mac);
    const uint16_t model = machineModelCode(machine);
    // The identifier is filled even on failure (zero address bytes, real model code), so callers
    // must check the returned status.
    identifier = {mac[3], mac[0], mac[1], uint8_t(model >> 8), uint8_t(model & 0xFF), mac[2], mac[5], mac[4]};
    return status;
}

QString machineIdentifierString(const MachineInfo &machine)
{
    MachineIdentifier identifier;
    // A non-zero status gives a null QString, which the diagnostics report prints as
    // "unavailable".
    if (getMachineIdentifier(machine, identifier) != MachineIdentitySuccess)
        return {};
    QString text;
    for (uint8_t byte : identifier)
        text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

} // namespace orvane
