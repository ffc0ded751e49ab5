/*
 * Starts the trap stations and reverse mode, and decodes what each station logged into SNMPv1
 * traps. A trap passes from the station's log through take_lines() and parse_trap() to the test.
 * take_names() is built on take_traps(), so what one of them has returned for a station the other
 * no longer finds.
 */
#include "support/reverse.h"

#include "common/util/text.h"
#include "support/host.h"
#include "support/mp.h"

#include <gtest/gtest.h>

namespace reverse {
namespace {

void simctl_start(const std::string& what)
{
    const host::Result result = host::run("simctl start " + what);
    EXPECT_EQ(result.status, 0) << result.err;
}

// See sim/host/stations/snmptrapd.conf.
Trap parse_trap(std::string_view line)
{
    // The order is that of the tab-separated fields in a station's line and has to change together
    // with it. `varbinds` stays last, since every field from there on is one.
    enum Field { mark, community, enterprise, generic, specific, agent, ticks, varbinds };
    // Indexed by the generic trap number of SNMPv1, where 0 is coldStart. Number 6,
    // enterpriseSpecific, lies just past the end, so such a trap is named by its specific number:
    // ".11003" gives "11003".
    constexpr std::array generic_names{
        "coldStart", "warmStart", "linkDown", "linkUp", "authenticationFailure", "egpNeighborLoss"};

    const std::vector<std::string_view> fields = text::split(line, '\t');
    // at() throws on a line with too few fields, which fails the test instead of reading past the
    // end.
    const auto code = text::number<std::size_t>(fields.at(generic));
    Trap trap{
        .name = code < generic_names.size() ? generic_names[code]
                                            : std::string(text::after(fields.at(specific), ".")),
        .community = std::string(fields.at(community)),
        .enterprise = std::string(text::after(fields.at(enterprise), ".")),
        .agent_address = std::string(fields.at(agent)),
        .time_stamp = text::number<unsigned>(fields.at(ticks)),
        .varbinds = {},
    };
    for (std::size_t i = varbinds; i < fields.size(); ++i)
        if (!fields[i].empty())
            trap.varbinds.push_back(sim::parse_varbind(fields[i]));
    return trap;
}

} // namespace

void start_stations()
{
    simctl_start("stations");
}

void start()
{
    simctl_start("reverse");
    const auto connected = [] {
        return text::contains(host::syslog(), "WOXD Reverse Proxy Connected.");
    };
    // Without yvkd there is nobody to connect, and the wait would only run into its limit. The
    // condition searches the whole syslog, so the line of an earlier connection satisfies it too.
    if (!host::pids("yvkd").empty()) {
        EXPECT_TRUE(host::eventually(connected, 1min)) << host::syslog();
    }
}

std::vector<Trap> take_traps(const std::string& station)
{
    std::vector<Trap> traps;
    // Other lines in the station's log are dropped, and count as taken all the same.
    for (const std::string& line : host::take_lines("stations/" + station))
        if (line.starts_with("trap\t"))
            traps.push_back(parse_trap(line));
    return traps;
}

std::string take_names(const std::string& station)
{
    std::string names;
    for (const Trap& trap : take_traps(station))
        names += (names.empty() ? "" : ", ") + trap.name;
    return names;
}

void notify(int specific)
{
    // The host is at rest again when this returns, so the traps can be taken without a further
    // wait.
    mp::command({"notify", std::to_string(specific)});
}

} // namespace reverse
