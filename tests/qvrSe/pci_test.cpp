#include "qvrSe/data_access/pci_slots.h"
#include "support/host.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

using snmp::enterprise;
using snmp::Row;
using testing::ContainerEq;
using testing::ElementsAre;

namespace {

const std::string slots = enterprise("1.2.13.1.1");
const std::string functions = enterprise("1.2.13.2.1");

TEST(PciClasses, FallBackOnTheirGroup)
{
    const std::tuple<int, int, const char*> cases[] = {
        {1, 6, "SATA Contrller"},
        {1, 8, "SSD Controller"},
        {1, 0x80, "Storage Controller"},
        {2, 4, "Network Controller"},
        {12, 3, "USB Controller"},
        {8, 0, "Base System Peripheral"},
        {13, 0, "Other"},
    };
    for (const auto& [base, subclass, expected] : cases)
        EXPECT_STREQ(get_pci_class_desc(base, subclass), expected);
}

TEST(PciBoards, LaterFunctionsCountOnlyAsSataOrSoftwareRaid)
{
    std::vector<PCIDevice> chipset(4);
    for (int i = 0; i < 4; ++i) {
        chipset[i].functionNum = i;
        chipset[i].productName = "function " + std::to_string(i);
    }
    chipset[2].subClassCode = 6;
    chipset[3].vendorID = 0x103C;
    chipset[3].deviceID = 0x193F;
    chipset[3].subsystemID = 0x00E4;

    std::vector<std::string> names;
    for (const auto& entry : list_pci_slots(chipset, {}))
        names.push_back(entry.qvrSePciSlotBoardName);
    EXPECT_THAT(names, ElementsAre("ZVX Embedded Software RAID", "function 2", "function 0"));
}

TEST(PciTables, ServeEveryColumn)
{
    host::start();
    const std::string unknown = "hex ff ff ff ff ff ff ff ff";
    const std::string board = snmp::get(slots + ".5.92.0.0.3");
    EXPECT_THAT(board, testing::HasSubstr("R308"));
    EXPECT_THAT(snmp::row(slots, "92.0.0.3"), ContainerEq(Row{{1, "int 92"},
                                                              {2, "int 0"},
                                                              {3, "int 3"},
                                                              {4, "'7A033100'"},
                                                              {5, board},
                                                              {6, "int 9"},
                                                              {8, "int 0"},
                                                              {9, "int 6"},
                                                              {10, "int 1"},
                                                              {11, "int 0"},
                                                              {12, "int -1"},
                                                              {13, "int 0"}}));
    EXPECT_THAT(snmp::row(slots, "176.0.0.6"), ContainerEq(Row{{1, "int 176"},
                                                               {2, "int 0"},
                                                               {3, "int 6"},
                                                               {4, unknown},
                                                               {5, "'(Empty)'"},
                                                               {6, "int 11"},
                                                               {8, "int 2"},
                                                               {9, "int 6"},
                                                               {10, "int 2"},
                                                               {11, "int 0"},
                                                               {12, "int -1"},
                                                               {13, "int 0"}}));
    EXPECT_EQ(snmp::get(slots + ".5.255.31.7.7"), "'(No PCI Bus Controller)'");
    EXPECT_EQ(snmp::get(slots + ".5.218.0.0.22"), "noSuchInstance") << "a drive bay";
    EXPECT_EQ(snmp::get(slots + ".6.2.0.0.0"), "int 2") << "on the system board";
    EXPECT_EQ(snmp::get(slots + ".7.92.0.0.3"), "noSuchObject");

    EXPECT_THAT(snmp::row(functions, "2.0.0"), ContainerEq(Row{{1, "int 2"},
                                                               {2, "int 0"},
                                                               {3, "int 0"},
                                                               {4, "hex 00 00 02"},
                                                               {5, "'Ethernet Controller'"},
                                                               {6, "int 28929"},
                                                               {7, "int 4156"},
                                                               {8, "int 1"},
                                                               {9, "int 10"},
                                                               {10, "int 2"}}));
    EXPECT_EQ(snmp::get(functions + ".4.216.0.0"), "hex 02 08 01");
    EXPECT_EQ(snmp::get(functions + ".7.18.0.1"), "int 31234") << "the chip's vendor";
    EXPECT_EQ(snmp::below(functions + ".1").size(), 15u);
}

} // namespace
