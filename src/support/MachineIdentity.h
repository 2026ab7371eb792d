#pragma once
// A stable identifier of the machine, carried by the support requests and the
// diagnostics report: eight bytes mixed from the hardware address of the
// primary Ethernet interface and a code for the hardware model, written as 16
// upper-case hexadecimal digits. Stateless; any thread.
#include "MachineInfo.h"

#include <QString>

#include <array>
#include <cstdint>

namespace orvane {

using MacAddress = std::array<uint8_t, 6>;
using MachineIdentifier = std::array<uint8_t, 8>;

enum MachineIdentityStatus : int {
    MachineIdentitySuccess = 0,
    /// No Ethernet interface with a hardware address was found.
    MachineIdentityNoInterface = 5,
};

/// The hardware address of the primary Ethernet interface: the first (by name)
/// device-backed, wired Ethernet interface with a non-zero address; else the
/// first device-backed Ethernet interface of any kind (wireless ones too).
/// Virtual interfaces (bridges, tunnels, containers' pairs) never count, as
/// their addresses change. The status, and six zero bytes when it is not 0.
int getPrimaryEthernetMACAddress(const MachineInfo &machine, MacAddress &address);

/// The code of a hardware model name (see the table in the source); the low
/// 16 bits of it.
uint16_t modelCodeForModelName(const QString &model);
/// The code of the machine's model; 0 when the model cannot be read.
uint16_t machineModelCode(const MachineInfo &machine);

/// m3, m0, m1, the model code's high and low bytes, m2, m5, m4; returns the
/// status of getPrimaryEthernetMACAddress.
int getMachineIdentifier(const MachineInfo &machine, MachineIdentifier &identifier);
/// The identifier as 16 upper-case hexadecimal digits; null when the status is not 0.
QString machineIdentifierString(const MachineInfo &machine = MachineInfo());

} // namespace orvane
