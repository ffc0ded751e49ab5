#include "common/util/bytes.h"
#include "platform/qvrfc.h"
#include "support/host.h"

#include <gmock/gmock.h>

#include <numeric>

namespace {

using namespace std::string_literals;

// 0, 1, 2 and so on.
template <std::size_t N>
std::string counting()
{
    std::string text(N, '\0');
    std::iota(text.begin(), text.end(), '\0');
    return text;
}

std::string text_of(const auto& record)
{
    return {bytes::of(record).begin(), bytes::of(record).end()};
}

class FcVendor : public testing::Test {
protected:
    void SetUp() override
    {
        host::set("fc/board0", "device", 3);
        host::set("fc/board0", "function", 1);
        ASSERT_EQ(QVRFC_LoadLibrary(), 0U);
        std::string name(256, '\0');
        ASSERT_EQ(QVRFC_GetAdapterName(0, name.data()), 0U);
        handle = QVRFC_OpenAdapter(name.data());
    }

    HBA_HANDLE handle = 0;
    QVRFC_ADAPTERATTRIBUTES record{};
};

TEST_F(FcVendor, ExportsOnlyItsEntryPoints)
{
    EXPECT_EQ(
        host::run("nm -D --defined-only -j /opt/torlu64/fcvendorlib.so | grep -v ^QVRFC_").out,
        "HBA_RegisterLibrary\ngetDomainId1\n");
}

TEST_F(FcVendor, ExtendsTheAdapterAttributes)
{
    EXPECT_EQ(QVRFC_GetAdapterAttributes2(handle, &record), 0U);
    EXPECT_STREQ(&text_of(record)[1160], "11.4.33.18 -0.12");
    EXPECT_EQ(text_of(record).substr(2192, 7), "\x90\x15\x02\x74\x86\x19\x00"s);

    for (const auto& [length, expected] : {std::pair{249, 255U}, {250, 250U}}) {
        host::set("fc/board0", "driver_version", std::string(length, 'v'));
        EXPECT_EQ(QVRFC_GetAdapterAttributes(handle, &record.standard), 0U);
        EXPECT_EQ(bytes::text(record.standard.DriverVersion).size(), expected);
    }
}

TEST_F(FcVendor, ReportsWhatFails)
{
    host::set("fc/board0", "fail_attributes", 1);
    EXPECT_EQ(QVRFC_GetAdapterAttributes2(handle, &record), 1U);

    host::set("fc/board0", "fail_pci_ids", 1);
    EXPECT_EQ(QVRFC_GetAdapterAttributes2(handle, &record), 1U);
    EXPECT_EQ(text_of(record).substr(2192, 7), "\0\0\0\0\x86\x03\0"s);

    QVRFC_CloseAdapter(handle);
    EXPECT_EQ(QVRFC_GetAdapterAttributes2(handle, nullptr), 6U);
    EXPECT_EQ(QVRFC_QoSSetConfig(handle, nullptr), 6U);
    EXPECT_EQ(QVRFC_SendScsiCommand(handle, 0, nullptr, nullptr, nullptr, nullptr), 6U);

    QVRFC_FreeLibrary();
    host::remove("fc");
    EXPECT_EQ(QVRFC_LoadLibrary(), 1U);
}

TEST_F(FcVendor, FindsTheDomainInEveryLayoutOfSysfs)
{
    const std::string host7 = "/sys/bus/pci/drivers/lpfc/001a:86:03.1/host7/";
    host::remove("/sys/bus");
    EXPECT_EQ(QVRFC_GetAdapterAttributes2(handle, &record), 0U);
    EXPECT_EQ(record.DomainID, 255);

    for (const std::string& place : {host7 + "fc_host/host7", host7 + "fc_host:host7",
                                     "/sys/class/fc_host/host7"s, "/sys/class/scsi_host/host7"s}) {
        host::run("rm -rf /sys/*; mkdir -p " + host7);
        host::write(place + "/node_name", "0x20007a0400008600\n");
        QVRFC_GetAdapterAttributes2(handle, &record);
        EXPECT_EQ(record.DomainID, 0x1A) << place;
    }

    EXPECT_EQ(getDomainId1(&record), 0);
    EXPECT_EQ(record.DomainID, 255);
    host::run("ln -s ../../../devices/pci001b:85/host7 /sys/class/scsi_host/host7/device");
    EXPECT_EQ(getDomainId1(&record), 1);
    EXPECT_EQ(record.DomainID, 0x1B);
}

TEST_F(FcVendor, TurnsPortIdsAndWithholdsFcpFromInitiators)
{
    HBA_PORTATTRIBUTES port{};
    EXPECT_EQ(QVRFC_GetAdapterPortAttributes(handle, 1, &port), 0U);
    EXPECT_EQ(port.PortFcId, 0x00030100U);

    EXPECT_EQ(QVRFC_GetDiscoveredPortAttributes(handle, 0, 0, &port), 0U);
    EXPECT_EQ(port.PortFcId, 0x00010200U);
    EXPECT_EQ(port.PortActiveFc4Types[2], 0x13);

    EXPECT_EQ(QVRFC_GetDiscoveredPortAttributes(handle, 0, 1, &port), 0U);
    EXPECT_EQ(port.PortActiveFc4Types[2], 0x02);
    EXPECT_EQ(port.PortSupportedFc4Types[2], 0x02);
}

TEST_F(FcVendor, SetsAndGetsQualityOfService)
{
    HBA_UINT32 flag = 0;
    EXPECT_EQ(QVRFC_QoSSetGlobalFlag(handle, 5), 0U);
    EXPECT_EQ(QVRFC_QoSGetGlobalFlag(handle, &flag), 0U);
    EXPECT_EQ(flag, 5U);

    std::string configuration = "\2\0\0\0"s + std::string(72, 'x');
    EXPECT_EQ(QVRFC_QoSSetConfig(handle, configuration.data()), 0U);
    std::string stored(76, '\0');
    EXPECT_EQ(QVRFC_QoSGetConfig(handle, stored.data()), 0U);
    const std::string entry = std::string(16, 'x') + std::string(16, '\xff') + "x\xff\xff\xff";
    EXPECT_EQ(stored, "\2\0\0\0"s + entry + entry);
}

TEST_F(FcVendor, SendsScsiCommandsInWireOrder)
{
    const auto command = bytes::read<QVRFC_FCP_COMMAND>(bytes::of_text(counting<32>()));
    const std::string head = "\3\2\1\0\7\6\5\4\x08\x09\x0a\x0b\x0f\x0e\x0d\x0c"s;
    const std::string tail = counting<136>();
    QVRFC_FCP_RESPONSE response{};

    host::write("fc/board0.response", counting<16>() + "\0\0\0\x12\0\0\0\0"s + tail);
    EXPECT_EQ(QVRFC_SendScsiCommand(handle, 0x41, &command, nullptr, nullptr, &response), 0U);
    EXPECT_EQ(host::read("fc/board0.command"),
              "A\0\0\0\0\0\0\0\3\2\1\0"s + counting<28>().substr(4) + "\x1f\x1e\x1d\x1c");
    EXPECT_EQ(text_of(response), head + "\x12" + std::string(15, '\0') + counting<128>());

    // With response information before it, the sense data is in its place already.
    host::write("fc/board0.response", counting<16>() + "\0\0\0\x12\0\0\0\x08"s + tail);
    EXPECT_EQ(QVRFC_SendScsiCommandEx(handle, 0x41, &command, nullptr, nullptr, &response, 30), 0U);
    EXPECT_EQ(host::read("fc/board0.extra"), "30");
    EXPECT_EQ(text_of(response), head + "\x12\0\0\0\x08\0\0\0"s + tail);
}

} // namespace
