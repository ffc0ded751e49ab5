#include "bb/log_record.h"
#include "bb/messages.h"
#include "bb/os_records.h"
#include "bb/transport.h"
#include "common/util/process.h"
#include "health_log.h"
#include "support/mp.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// The request from its sequence number on, without the zeros that fill it up.
std::string last_request()
{
    // Starts at offset 2, behind the size field. Zeros at the end of the last field go too, so a
    // final 0d000000 is expected as "0d".
    const std::string bytes = mp::take_packets().back().bytes;
    return sim::to_hex(bytes.substr(2, bytes.find_last_not_of('\0') - 1));
}

std::string hex(std::string_view spaced)
{
    return sim::to_hex(sim::from_hex(spaced));
}

std::string last_record()
{
    const mp::Packet packet = mp::take_packets().back();
    // A log request holds its data length at offset 20 and the data from 32 on.
    return packet.slice(32, packet.u32(20));
}

TEST(HealthLogChannel, TakesTheHighestFreeDeviceAndKeepsItWhileAllIsWell)
{
    catch_stop_signals();
    int status = 0;
    const auto device_of_query = [&] {
        EXPECT_EQ(bb_disabled(status), 0);
        return mp::take_packets().back().device;
    };
    host::set("channel", "taken", "15 14 13 12 11 10 9 8 7 6 5 4 3 2");
    EXPECT_EQ(device_of_query(), 1);
    host::set("channel", "taken", "");
    EXPECT_EQ(device_of_query(), 1);
    // The refusal, 5, makes the channel let go of its device, so the next query searches again
    // from the top and finds 15.
    EXPECT_EQ(bb_unregister(7), 5);
    EXPECT_EQ(device_of_query(), 15);

    EXPECT_EQ(bb_unregister(7), 5);
    host::set("channel", "taken", "15 14 13 12 11 10 9 8 7 6 5 4 3 2 1");
    const host::FastClock clock;
    EXPECT_EQ(bb_disabled(status), -1);
    EXPECT_GE(clock.elapsed(), 30s);
    EXPECT_LT(clock.elapsed(), 60s);
}

TEST(HealthLogChannel, OnlyAMissingDeviceMeansAReset)
{
    catch_stop_signals();
    // Static, so that the lambda can count without a capture.
    static int resets = 0;
    on_Mox_reset([] { ++resets; });
    int status = 0;

    for (const char* fault : {"failing_writes", "failing_reads"})
        for (const int error : {EIO, ENODEV}) {
            SCOPED_TRACE(fault + " "s + std::to_string(error));
            host::set("channel", "error", error);
            host::set("channel", fault, 1);
            resets = 0;
            const host::FastClock clock;
            EXPECT_EQ(bb_disabled(status), -1);
            // The comparison yields 0 or 1, so ENODEV must bring exactly one reset, and EIO none.
            // The query after it must succeed in either case.
            EXPECT_EQ(resets, error == ENODEV);
            EXPECT_EQ(clock.elapsed() >= 90s, error == ENODEV);
            EXPECT_EQ(bb_disabled(status), 0);
        }
}

TEST(HealthLogMessages, HaveTheirFieldsInPlace)
{
    int answer = 0;
    const Bytes data{0xAA, 0xBB};
    const std::vector<std::uint32_t> filter{0x11, 0x22};
    const std::string name = "4e" + std::string(62, '0');
    // The order matters: requests with 2 at offset 8 are numbered 1, 2, 3 and so on, while those
    // with 3 carry 0. Names fill 32 bytes with a closing zero, so 40 letters are cut to 31. The
    // array call adds 0x08000000 to its flags, turning 0x04000000 into 0x0c000000.
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[&] { bb_supported(answer); }, "0000 0000 1100 03000000 0d"},
        {[&] { bb_status(9, answer); }, "0000 0000 1100 03000000 0b000000 09"},
        {[&] { bb_class_allocate(std::string(40, 'w')); },
         "0100 0000 1100 02000000 0d000000 00000000" + std::string(62, '7')},
        {[&] { bb_disabled(answer); }, "0000 0000 1100 03000000 07"},
        {[&] { bb_register("N", 64, 0, 962, answer); },
         "0200 0000 1100 02000000 01000000" + name + "40000000 00000000 c203"},
        {[&] { bb_register_array("N", 64, 0x04000000, 8, 3, answer); },
         "0300 0000 1100 02000000 01000000" + name + "40000000 0000000c 08000000 03"},
        {[&] { bb_code_set(9, 21); },
         "0400 0000 1100 02000000 03000000 09000000 02000000 00000000 15"},
        {[&] { bb_descriptor_class(9, data); },
         "0500 0000 1100 02000000 04000000 09000000 01000000 02000000 aabb"},
        {[&] { bb_filter(9, 3, filter); },
         "0600 0000 1100 02000000 05000000 09000000 03000000 02000000 11000000 22"},
        {[&] { bb_log_instance(9, 4, data); },
         "0700 0000 1100 02000000 09000000 09000000 02000000 04000000 00000000 aabb"},
        {[&] { bb_log_static(9, data); },
         "0800 0000 1100 02000000 0b000000 09000000 02000000 00000000 00000000 aabb"},
    };
    for (const auto& [send, expected] : cases) {
        send();
        EXPECT_EQ(last_request(), hex(expected));
    }

    bb_class_allocate("N");
    // 2000 bytes are cut to 976, which with the 32 in front make a packet of 1008; its size field
    // then holds 0.
    bb_log(9, Bytes(2000, 1));
    const auto packets = mp::take_packets();
    EXPECT_EQ(std::pair(packets[0].u16(0), packets[0].bytes.size()), std::pair(52u, 52ul));
    EXPECT_EQ(std::pair(packets[1].u16(0), packets[1].bytes.size()), std::pair(0u, 1008ul));
    EXPECT_EQ(packets[1].u32(20), 976u);

    // An edit is an offset and the byte to put there. Bytes 28 and 32 change the result, the
    // others listed do not, and a reply of 12 bytes is long enough.
    for (const auto& [edits, result] : {std::pair{"28:01", 9},
                                        {"32:01", 9},
                                        {"24:01 36:01 40:01 44:01 48:01 52:01", 0},
                                        {"size:12", 0},
                                        // the driver may hand over a packet of the largest size
                                        {"size:4096", 0}}) {
        mp::spoil_replies(1, edits);
        EXPECT_EQ(bb_disabled(answer), result) << edits;
    }
}

TEST(HealthLogMessages, AReplyTooShortToHoldItsCodeIsAFailure)
{
    for (const char* size : {"size:1", "size:8", "size:11"}) {
        SCOPED_TRACE(size);
        int answer = 7;
        const std::pair<std::function<int()>, int> requests[] = {
            {[&] { return bb_supported(answer); }, 1},
            {[&] { return bb_register("N", 64, 0, 962, answer); }, 1},
            {[&] { return bb_class_allocate("N"); }, 1},
        };
        for (const auto& [send, replies] : requests) {
            mp::spoil_replies(replies, size);
            EXPECT_EQ(send(), -1);
        }
        // A failed request must leave the caller's variable as it was.
        EXPECT_EQ(answer, 7);
        // -1 spoils the replies until it is set back to 0, since a record may take several
        // requests.
        mp::spoil_replies(-1, size);
        EXPECT_FALSE(LogRecord(BB_CODE_YVK_OS_BOOT));
        mp::spoil_replies(0, "");
    }
}

TEST(HealthLogRecords, AreBuiltOfPayloadAndStringsUpTo962Bytes)
{
    const ByteView payload = bytes::of_text("PP");
    // A zero ends each string and one more ends the list; text behind a zero inside a string is
    // dropped. Without strings, the payload goes out alone.
    EXPECT_TRUE(LogRecord(BB_CODE_YVK_DRIVER, payload, {"a", "", "b\0c"s}));
    EXPECT_EQ(last_record(), "PPa\0\0b\0\0"s);
    EXPECT_TRUE(LogRecord(BB_CODE_YVK_DRIVER, payload));
    EXPECT_EQ(last_record(), "PP");
    EXPECT_TRUE(BB_LOG_OS_EVENT({EventSeverity::Error, EventLogType::System, 2, 0x0504}, "s", "m"));
    EXPECT_EQ(last_record(), "\3\1\2\0\4\5\0\0s\0m\0\0"s);
    EXPECT_TRUE(BB_LOG_HOST_NAME());
    EXPECT_TRUE(last_record().starts_with("esx01.example.test\0esx01.example.test"s));

    // 2 bytes of payload, 958 letters and two zeros make 962, the limit; one more letter is
    // refused before anything is sent.
    EXPECT_TRUE(LogRecord(BB_CODE_YVK_DRIVER, payload, {std::string(958, 'x')}));
    EXPECT_TRUE(LogRecord(BB_CODE_YVK_PROCESSOR_USAGE, Bytes(120 * 8)));
    mp::take_packets();
    EXPECT_FALSE(LogRecord(BB_CODE_YVK_DRIVER, payload, {std::string(959, 'x')}));
    EXPECT_FALSE(LogRecord(BB_CODE_YVK_PROCESSOR_USAGE, Bytes(121 * 8)));
    EXPECT_TRUE(mp::take_packets().empty());
}

TEST(HealthLogRecords, AnInvalidHandleLeadsToANewRegistration)
{
    ASSERT_TRUE(LogRecord(BB_CODE_YVK_OS_BOOT));
    HealthLog::take();

    // The processor forgets its feeders while the program still holds their handles. One refusal
    // renews both feeders, then the record is sent again, with no descriptors in between.
    mp::command({"drop-feeders"});
    EXPECT_TRUE(LogRecord(BB_CODE_YVK_OS_BOOT));
    EXPECT_EQ(HealthLog::take().lines,
              (Strings{"refused: invalid handle", "feeder 3: YVK, 962 bytes",
                       "feeder 4: YVK, 1024 x 8 bytes", "record OS Boot"}));

    // During an upload each feeder is renewed when its own descriptor is refused.
    mp::command({"drop-feeders"});
    setMoxReset();
    EXPECT_TRUE(LogRecord(BB_CODE_YVK_OS_BOOT));
    EXPECT_EQ(HealthLog::take().outline(),
              "refused:, feeder, descriptors, refused:, feeder, descriptors, OS Boot");

    // An upload that fails begins again with the next record.
    setMoxReset();
    // Offset 8 holds the reply's code, so the first request of the upload fails and nothing
    // follows it. The next record must send all 19 codes, not just the rest.
    mp::spoil_replies(1, "8:01");
    EXPECT_FALSE(LogRecord(BB_CODE_YVK_OS_BOOT));
    EXPECT_EQ(HealthLog::take().lines.size(), 1u);
    EXPECT_TRUE(LogRecord(BB_CODE_YVK_OS_BOOT));
    EXPECT_EQ(HealthLog::take().all("code ").size(), 19u);
}

} // namespace
