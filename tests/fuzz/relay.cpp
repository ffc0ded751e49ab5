// woxd's relay: the stream that yvkd writes, cut into what goes into one channel packet each, and
// the carriers that come back.
#include "fuzz/input.h"
#include "woxd/bmc.h"
#include "woxd/splitter.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// However the stream is divided among the receives, the splitter passes on every byte once, in
// order, and each chunk fits into a carrier.
void split(FuzzedDataProvider& input)
{
    Splitter splitter;
    Bytes fed;
    Bytes passed;
    while (input.remaining_bytes() > 0 && !splitter.lost()) {
        const auto received =
            input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegral<std::uint16_t>());
        bytes::append(fed, received);
        for (const Chunk& chunk : splitter.feed(received)) {
            fuzz::expect(!chunk.data.empty());
            fuzz::expect(chunk.data.size() <=
                         (chunk.kind == Chunk::Kind::agentx ? carrier_capacity : max_packet_size));
            bytes::append(passed, chunk.data);
        }
        fuzz::expect(
            std::equal(passed.begin(), passed.end(), fed.begin(), fed.begin() + passed.size()));
        if (!splitter.lost())
            fuzz::expect(fed.size() - passed.size() < max_packet_size);
    }
}

void follow_pdus(FuzzedDataProvider& input)
{
    agentx::PduStream stream;
    while (input.remaining_bytes() > 0) {
        const auto received =
            input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegral<std::uint16_t>());
        for (const Bytes& pdu : stream.feed(received))
            fuzz::expect(pdu.size() ==
                         sizeof(agentx::pdu_hdr) + agentx::header_of(pdu).payload_length);
        fuzz::expect(stream.pending() <= agentx::PduStream::max_pdu_size);
    }
    stream.take_pending();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Unwrapped carried = unwrap(fuzz::bytes(data, size));
    fuzz::expect(carried.agentx.size() <= size);

    FuzzedDataProvider split_input(data, size);
    split(split_input);
    FuzzedDataProvider stream_input(data, size);
    follow_pdus(stream_input);
    return 0;
}
