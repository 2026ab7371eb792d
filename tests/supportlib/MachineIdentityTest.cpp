// Machine identity from a fake /sys and /proc, the e-mail address check and the
// MD5 helpers.
#include "FakeMachine.h"
#include "support/Digests.h"
#include "support/EmailAddressCheck.h"
#include "support/MachineIdentity.h"

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

TEST(MachineIdentity, ModelCodesFollowThePrefixTable)
{
    // The versioned cases expect the prefix's base plus major times 16 plus minor: the 11,5 name
    // under 0x700 gives 0x700 + 176 + 5 = 0x7B5. A missing version counts as 0, a lone major has
    // minor 0, and unmatched names, the empty one included, expect 0x100.
    const struct {
        const char *model;
        uint16_t code;
    } cases[] = {
        {"MacBookPro11,5", 0x7B5},  {"MacBook8,1", 0x881},     {"iMac14,2", 0x300},  {"Macmini7,1", 0x100},
        {"AAPLJ41AP", 0x200},       {"PowerBook6,8", 0x468},   {"PowerMac11,2", 0x5B2}, {"RackMac3,1", 0x631},
        {"MacPro6,1", 0x961},       {"Xserve3,1", 0xA31},      {"MacBookPro", 0x700}, // no version: 0
        {"MacBook7", 0x870},        // major only
        {"ThinkPad X1 Carbon", 0x100}, {"", 0x100},
        {"MacBookPro4095,15", uint16_t((0x700 + 4095 * 16 + 15) & 0xFFFF)}, // low 16 bits
    };
    // The last case shows an overflowing sum is cut to its low 16 bits instead of being refused.
    for (const auto &c : cases)
        EXPECT_EQ(modelCodeForModelName(QString::fromLatin1(c.model)), c.code) << c.model;
}

// The reference machine's wired address and model code 0x7B5 together give the fixed identifier
// string, so changing either input, or how they are combined, changes this expected value.
TEST(MachineIdentity, ReferenceMachineGivesTheDocumentedIdentifier)
{
    FakeMachine machine;
    fillReferenceMachine(machine);
    EXPECT_EQ(machineModelCode(machine.info()), 0x7B5);
    MacAddress mac;
    EXPECT_EQ(getPrimaryEthernetMACAddress(machine.info(), mac), MachineIdentitySuccess);
    EXPECT_EQ(mac, (MacAddress{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(machineIdentifierString(machine.info()), QStringLiteral("33001107B5225544"));
}

// Entries are skipped for loopback type 772, no device folder, an all-zero or unparsable address,
// or a wireless folder while a wired one exists; eth1 is chosen over eth2, although the wireless
// entry sorts first by name.
TEST(MachineIdentity, PrimaryInterfaceIsTheFirstWiredPhysicalOne)
{
    FakeMachine machine;
    machine.addInterface(QStringLiteral("lo"), QStringLiteral("00:00:00:00:00:00"), 772, false);
    machine.addInterface(QStringLiteral("docker0"), QStringLiteral("02:42:ac:11:00:01"), 1, false);
    machine.addInterface(QStringLiteral("eth0"), QStringLiteral("00:00:00:00:00:00")); // no address yet
    machine.addInterface(QStringLiteral("eth1"), QStringLiteral("aa:bb:cc:dd:ee:01"));
    machine.addInterface(QStringLiteral("eth2"), QStringLiteral("aa:bb:cc:dd:ee:02"));
    machine.addInterface(QStringLiteral("enx"), QStringLiteral("not an address"));
    machine.addInterface(QStringLiteral("aaa0"), QStringLiteral("11:22:33:44:55:66"), 1, true, true); // wireless
    MacAddress mac;
    ASSERT_EQ(getPrimaryEthernetMACAddress(machine.info(), mac), MachineIdentitySuccess);
    EXPECT_EQ(mac, (MacAddress{0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0x01}));
}

TEST(MachineIdentity, WirelessCountsWhenThereIsNoWiredInterface)
{
    // A wireless physical entry is accepted once no wired physical one exists, while the
    // non-physical bridge is still skipped.
    FakeMachine machine;
    machine.addInterface(QStringLiteral("wlp2s0"), QStringLiteral("11:22:33:44:55:66"), 1, true, true);
    machine.addInterface(QStringLiteral("virbr0"), QStringLiteral("52:54:00:00:00:01"), 1, false);
    MacAddress mac;
    ASSERT_EQ(getPrimaryEthernetMACAddress(machine.info(), mac), MachineIdentitySuccess);
    EXPECT_EQ(mac, (MacAddress{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
}

TEST(MachineIdentity, NoEthernetInterfaceGivesStatusFiveAndNoString)
{
    FakeMachine machine;
    machine.addInterface(QStringLiteral("lo"), QStringLiteral("00:00:00:00:00:00"), 772, false);
    machine.addInterface(QStringLiteral("veth12"), QStringLiteral("02:42:ac:11:00:02"), 1, false);
    machine.addInterface(QStringLiteral("ib0"), QStringLiteral("80:00:02:08:fe:80"), 32, true); // InfiniBand
    machine.setProductName(QStringLiteral("MacBookPro11,5"));
    // The output starts non-zero to show that a failed lookup clears it instead of leaving old
    // bytes.
    MacAddress mac{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(getPrimaryEthernetMACAddress(machine.info(), mac), MachineIdentityNoInterface);
    EXPECT_EQ(mac, MacAddress{});
    MachineIdentifier identifier;
    // The same failure status carries through to the full identifier, and the string form is a
    // null QString.
    EXPECT_EQ(getMachineIdentifier(machine.info(), identifier), MachineIdentityNoInterface);
    EXPECT_TRUE(machineIdentifierString(machine.info()).isNull());
    // A root without any /sys at all.
    EXPECT_TRUE(machineIdentifierString(MachineInfo({QStringLiteral("/nonexistent/sys"), {}})).isNull());
}

TEST(MachineIdentity, ModelFallsBackToTheDeviceTreeAndIsZeroWithoutEither)
{
    FakeMachine machine;
    // With neither a product name nor a device-tree model, the model is absent and the code is 0,
    // unlike an unknown name, which gives 0x100.
    EXPECT_FALSE(machine.info().hardwareModel());
    EXPECT_EQ(machineModelCode(machine.info()), 0);
    machine.setDeviceTreeModel("Raspberry Pi 4 Model B Rev 1.4");
    EXPECT_EQ(machine.info().hardwareModel(), QStringLiteral("Raspberry Pi 4 Model B Rev 1.4"));
    EXPECT_EQ(machineModelCode(machine.info()), 0x100);
    // Once both exist, the product name wins, and the spaces around it are trimmed.
    machine.setProductName(QStringLiteral("  MacBook8,1 "));
    EXPECT_EQ(machine.info().hardwareModel(), QStringLiteral("MacBook8,1"));
}

TEST(MachineIdentity, MacAddressParsing)
{
    // Only six two-digit hex groups joined by colons are accepted, in either case and with a
    // trailing newline allowed; any other shape gives an empty array.
    EXPECT_EQ(MachineInfo::parseMacAddress("00:11:22:33:44:55\n"), QByteArray::fromHex("001122334455"));
    EXPECT_EQ(MachineInfo::parseMacAddress("AA:bb:CC:dd:EE:ff"), QByteArray::fromHex("aabbccddeeff"));
    for (const char *bad : {"", "00:11:22:33:44", "00:11:22:33:44:55:66", "0:11:22:33:44:55", "00:11:22:33:44:5g",
                            "00-11-22-33-44-55", "000:11:22:33:44:5"})
        EXPECT_TRUE(MachineInfo::parseMacAddress(bad).isEmpty()) << bad;
}

TEST(EmailAddressCheck, ValidAndInvalidAddresses)
{
    // Valid addresses are plain ASCII with exactly one @, and the local part may hold the listed
    // special characters.
    for (const char *good : {"anna@example.com", "a.b+c@mail.example.org", "x!#$%'*+-/=?^_`~&@a-b.c", "a@b.c"})
        EXPECT_TRUE(isValidEmailAddress(QString::fromLatin1(good))) << good;
    // Domains need a dot, no empty label, no trailing dot and no underscore; spaces and
    // parentheses are refused anywhere.
    for (const char *bad : {"anna@@example.com", "an@na@example.com", "anna@", "anna@example", "anna@.example.com",
                            "anna@example.com.", "anna@example..com", "anna@exa_mple.com", "anna example@x.com",
                            "anna@exam ple.com", "anna", "", "(anna)@example.com"})
        EXPECT_FALSE(isValidEmailAddress(QString::fromLatin1(bad))) << bad;
    // Non-ASCII letters are refused in the local part and in the domain alike.
    EXPECT_FALSE(isValidEmailAddress(QStringLiteral("jos\u00e9@example.com")));
    EXPECT_FALSE(isValidEmailAddress(QStringLiteral("anna@b\u00fccher.de")));
}

TEST(Digests, Md5OfKnownTexts)
{
    // These are the standard MD5 digests of the empty text and of the fox sentence, printed as
    // lower-case hex.
    EXPECT_EQ(md5HexString(""), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(md5HexString("The quick brown fox jumps over the lazy dog"),
              QStringLiteral("9e107d9d372bb6826bd81d3542a419d6"));
    // md5Digest gives the 16 raw bytes, whose hex form is what md5HexString prints.
    EXPECT_EQ(md5Digest("abc").size(), 16);
    EXPECT_EQ(md5Digest("abc").toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
}

} // namespace
} // namespace orvane::test
