#include "qvrSe/data_access/nvme_admin.h"
#include "qvrSe/data_access/nvme_disks.h"
#include "support/host.h"
#include "support/mp.h"
#include "support/snmp.h"

#include <gmock/gmock.h>

using snmp::enterprise;
using snmp::Row;
using snmp::Varbinds;
using testing::ContainerEq;

namespace {

const std::string disks = enterprise("1.2.23.1.1");
const std::string condition = enterprise("1.2.23.2.2.0");

constexpr auto next_check = 230s;

mp::Events after(const char* key, std::string_view value)
{
    host::set("nvme/vmhba2", key, value);
    return mp::events_after(next_check);
}

// vmhba2's varbinds, with `readings` between its index and its location.
Varbinds varbinds(int flags, const Row& readings)
{
    Varbinds all{{"1.3.6.1.2.1.1.5.0", "'esx01.example.test'"},
                 {enterprise("11.2.11.1.0"), "int " + std::to_string(flags)}};
    Row columns{{1, "int 216"}, {2, "int 0"}, {3, "int 0"}};
    columns.insert(readings.begin(), readings.end());
    for (const auto& [column, value] : columns)
        all.push_back({disks + "." + std::to_string(column) + ".216.0.0", value});
    all.push_back({disks + ".11.216.0.0", "'NVMe Drive Box 1 Bay 1'"});
    return all;
}

TEST(NvmeBay, IsOneLessThanTheDescribedNumber)
{
    EXPECT_EQ(parse_nvme_bay("relative bdf 3:0.0"), 2);
    EXPECT_EQ(parse_nvme_bay("cage:5.0"), 4);
    EXPECT_EQ(parse_nvme_bay("bdf -4"), 0);
    EXPECT_EQ(parse_nvme_bay("Slot 7"), 0);
}

TEST(NvmeIdentity, TakesEachFieldFromItsOwnBytes)
{
    // Serial number (20 bytes at 4), model number (40 at 24), firmware revision (8 at 64).
    std::string controller(4096, '\0');
    const std::string model(40, 'M');
    controller.replace(4, 20, "S4KN0M1002310042    ");
    controller.replace(24, 40, model);
    controller.replace(64, 9, "K1.07   \x06");
    EXPECT_THAT(parse_nvme_controller(bytes::of_text(controller)),
                testing::FieldsAre(model, "S4KN0M1002310042", "K1.07"));
}

TEST(NvmeAdmin, CommandsHaveTheStandardsLayoutAndItsStatuses)
{
    const auto adapters = Nvme_GetAdapterList().value();
    EXPECT_FALSE(Nvme_Open(adapters, "vmhba1"));
    const nvme_handle disk = Nvme_Open(adapters, "vmhba10");
    ASSERT_TRUE(disk);

    EXPECT_EQ(Nvme_FWDownload(disk, Bytes(8200)), 0);
    EXPECT_EQ(Nvme_FWActivate(disk, 2, 1), 0);
    EXPECT_EQ(Nvme_FormatNvm(disk, {.ses = 1, .pil = 1, .pi = 2, .ms = 1, .lbaf = 3}, 1), 0);
    EXPECT_EQ(Nvme_CreateNamespace_IDT(disk, 2, 5, 6), 0);
    EXPECT_EQ(Nvme_DeleteNamespace_IDT(disk, 2), 0);

    // Opcode, namespace, dwords 10 to 14, length, time-out.
    std::vector<std::vector<unsigned>> sent;
    for (const std::string& line : host::take_lines("nvme/commands")) {
        const sim::Packet block{sim::from_hex(line)};
        sent.emplace_back();
        for (const std::size_t offset : {0, 4, 40, 44, 48, 52, 56, 88, 96})
            sent.back().push_back(block.u32(offset));
    }
    EXPECT_EQ(sent, (std::vector<std::vector<unsigned>>{
                        {0x11, 0xFFFFFFFF, 2047, 0, 0, 0, 0, 8192, 2000000},
                        {0x11, 0xFFFFFFFF, 1, 2048, 0, 0, 0, 8, 2000000},
                        {0x10, 0xFFFFFFFF, 0x0A, 0, 0, 0, 0, 0, 2000000},
                        {0x80, 1, 0x353, 0, 0, 0, 0, 0, 4000000},
                        {0xC1, 2, 0, 0, 3, 5, 6, 0, 2000000},
                        {0xC1, 2, 0, 0, 2, 0, 0, 0, 2000000},
                    }));

    host::set("nvme/vmhba10", "completion", 0x217);
    EXPECT_EQ(Nvme_FWActivate(disk, 2, 1), 1);
    host::set("nvme/vmhba10", "completion", 0x214);
    EXPECT_EQ(Nvme_FWActivate(disk, 2, 1), -5);
    EXPECT_EQ(Nvme_FormatNvm(disk, {}, 1), 0x10A);
}

TEST(NvmeTable, ServesEveryColumn)
{
    EXPECT_EQ(host::start(), "coldStart");
    EXPECT_THAT(snmp::row(disks, "216.0.0"), ContainerEq(Row{{1, "int 216"},
                                                             {2, "int 0"},
                                                             {3, "int 0"},
                                                             {4, "'NV1000K'"},
                                                             {5, "'K1.07'"},
                                                             {6, "'S4KN0M100231'"},
                                                             {7, "gauge 953869"},
                                                             {8, "int 2"},
                                                             {9, "int 37"},
                                                             {10, "int 79"},
                                                             {11, "'NVMe Drive Box 1 Bay 1'"},
                                                             {12, "'vmhba2'"},
                                                             {13, "int 2"},
                                                             {14, "counter 8760"},
                                                             {15, "gauge 3"}}));
    const Row second = snmp::row(disks, "217.0.0");
    EXPECT_EQ(second.at(5), "'Q2000104'");
    EXPECT_EQ(second.at(7), "gauge 1526185") << "blocks of 4096 bytes";
    EXPECT_EQ(second.at(11), "'Bay 2e'");
    EXPECT_EQ(snmp::get(condition), "int 2");
}

TEST(NvmeTable, NotifiesHeatOnceEachWay)
{
    host::set("nvme/vmhba2", "temperature", 79);
    EXPECT_EQ(host::start(), "coldStart");

    mp::Events events = after("temperature", "80");
    EXPECT_EQ(events.names(), "change QVRSTDEQ, 1017, 1015");
    EXPECT_EQ(events.varbinds(1017), varbinds(12, {{8, "int 3"}}));
    EXPECT_EQ(events.varbinds(1015), varbinds(12, {{9, "int 80"}, {10, "int 79"}}));
    EXPECT_EQ(snmp::get(condition), "int 3");
    EXPECT_EQ(after("temperature", "85").names(), "");

    events = after("temperature", "79");
    EXPECT_EQ(events.names(), "change QVRSTDEQ, 1017, 1016");
    EXPECT_EQ(events.varbinds(1016), varbinds(8, {{9, "int 79"}, {10, "int 79"}}));

    // A new threshold changes the condition, but no temperature has risen or fallen across it.
    EXPECT_EQ(after("threshold", "70").names(), "change QVRSTDEQ, 1017");
    EXPECT_EQ(after("threshold", "79").names(), "change QVRSTDEQ, 1017");
}

TEST(NvmeTable, HeatIsJudgedFromTheFirstReadingThatHasAThreshold)
{
    // What the disk does while its threshold cannot be read, and what that reading then tells.
    const struct {
        const char* temperature;
        const char* first_told;
        const char* after_cooling;
    } cases[] = {
        {"85", "change QVRSTDEQ, 1017, 1015", "change QVRSTDEQ, 1017, 1016"},
        {"70", "", ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.temperature);
        host::set("nvme/vmhba2", "temperature", 85);
        host::set("nvme/vmhba2", "failing", "features");
        EXPECT_EQ(host::start(), "coldStart");
        EXPECT_EQ(snmp::get(condition), "int 2");

        host::set("nvme/vmhba2", "temperature", each.temperature);
        EXPECT_EQ(after("failing", "").names(), each.first_told);
        EXPECT_EQ(after("temperature", "60").names(), each.after_cooling);
        EXPECT_EQ(snmp::get(disks + ".8.216.0.0"), "int 2");
        ASSERT_EQ(host::run("simctl stop").status, 0);
    }
}

TEST(NvmeTable, NotifiesWear)
{
    host::start();
    const mp::Events events = after("percent_used", "98");
    EXPECT_EQ(events.names(), "change QVRSTDEQ, 1018");
    EXPECT_EQ(events.varbinds(1018), varbinds(8, {{13, "int 5"}}));
    EXPECT_EQ(after("percent_used", "100").names(), "change QVRSTDEQ, 1017, 1018");
}

TEST(NvmeTable, TroubleAtStartShowsAtOnceAndAFailedQueryIsNoRecovery)
{
    host::set("nvme/vmhba2", "critical_warning", 4);
    host::set("nvme/vmhba2", "percent_used", 96);
    host::set("nvme/vmhba10", "failing", "features");
    EXPECT_EQ(host::start(), "change QVRSTDEQ, 1017, 1018, coldStart");
    EXPECT_EQ(snmp::get(condition), "int 3");
    const Varbinds before = snmp::walk(disks);

    EXPECT_EQ(after("failing", "identify log features").names(), "");
    EXPECT_EQ(after("failing", "open").names(), "");
    host::set("nvme/driver", "failing", "list");
    EXPECT_EQ(mp::events_after(next_check).names(), "");
    EXPECT_EQ(snmp::walk(disks), before);
}

TEST(NvmeTable, AnAdapterThatDoesNotOpenFailsInItsOwnRow)
{
    host::set("nvme/vmhba2", "online", 0);
    host::set("nvme/vmhba2", "failing", "open");
    // vmhba1 is the SAS controller, and no abbreviation of vmhba10.
    host::write("nvme/vmhba1", "online 1\nfailing open\n");
    host::set("nvme/driver", "adapters", "vmhba1 vmhba2 vmhba10");
    EXPECT_EQ(host::start(), "change QVRSTDEQ, 1017, coldStart");
    EXPECT_EQ(snmp::below(disks + ".8"),
              (Varbinds{{"92.0.0", "int 2"}, {"216.0.0", "int 3"}, {"217.0.0", "int 2"}}));
}

} // namespace
