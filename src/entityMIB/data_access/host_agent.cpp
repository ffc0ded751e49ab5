#include "entityMIB/data_access/host_agent.h"

#include "common/util/text.h"

namespace {

constexpr std::size_t value_width = 127;
constexpr std::size_t description_width = 255;

std::optional<std::string> string_element(std::string_view line)
{
    if (!text::contains(line, "<string>"))
        return std::nullopt;
    return std::string(text::before(text::after(line.substr(0, value_width), ">"), "<"));
}

// The first element of the list in the field that `lines` has just passed.
std::optional<std::string> first_in_list(text::Lines& lines)
{
    lines.skip();
    return string_element(lines.line());
}

void read_credentials(std::string_view listing, entmiblog_str& agent)
{
    text::Lines lines(listing);
    lines.find("communities");
    agent.entLogicalCommunity = first_in_list(lines).value_or(agent.entLogicalCommunity);

    std::optional<std::string> engine_id;
    lines = text::Lines(listing);
    for (auto line = lines.next(); line && !text::contains(*line, "\"users\""); line = lines.next())
        if (text::contains(*line, "engineid"))
            if (auto id = string_element(lines.line()))
                engine_id = std::move(id);

    // The engine is of use only where there are SNMPv3 users.
    if (engine_id && first_in_list(lines))
        agent.entLogicalContextEngineID = *engine_id;
}

// The script prints in Python 2's manner: {u'Address': u'192.0.2.20'}.
std::string_view quoted_address(std::string_view group)
{
    return text::word(text::from(group, group.find("Address")), 1).substr(0, value_width);
}

std::string unquoted(std::string_view word)
{
    std::string address(word);
    std::erase_if(address, [](char c) { return text::contains("u',]}", {&c, 1}); });
    return address;
}

// Where the script names no address, the one before stays, and with it its domain. Without the
// script's lines, `lines` stays where it is.
void read_transport(text::Lines& lines, entmiblog_str& agent)
{
    text::Lines ahead = lines;
    const auto ipv4 = ahead.find("IPv4");
    if (!ipv4)
        return;
    lines = ahead;
    if (text::contains(*ipv4, "Address")) {
        agent.entLogicalTAddress = unquoted(quoted_address(*ipv4));
        agent.over_ipv6 = false;
        return;
    }

    const std::string_view ipv6 = ahead.line();
    if (!text::contains(ipv6, "IPv6"))
        return;
    lines = ahead;
    for (std::string_view groups = text::after(ipv6, "{"); text::contains(groups, "Address");
         groups = text::after(groups, "{")) {
        const std::string_view address = quoted_address(groups);
        if (text::from(address, 2).starts_with("fe80")) // link-local
            continue;
        agent.entLogicalTAddress = unquoted(address);
        agent.over_ipv6 = true;
        return;
    }
}

void read_description(text::Lines& lines, entmiblog_str& agent)
{
    std::string product;
    std::string version;
    std::string build;
    std::string update;
    while (const auto line = lines.next()) {
        if (text::contains(*line, "Product"))
            product = text::word(*line, 2);
        if (text::contains(*line, "Version"))
            version = text::word(*line, 1);
        if (text::contains(*line, "Build"))
            build = text::word(*line, 1);
        if (text::contains(*line, "Update")) {
            update = text::word(*line, 1);
            break;
        }
    }
    agent.entLogicalDescr = text::cut(
        text::format("%s %s %s Update %s SNMP Agent over %s", product.c_str(), version.c_str(),
                     build.c_str(), update.c_str(), agent.over_ipv6 ? "IPv6" : "IPv4"),
        description_width);
}

} // namespace

bool read_host_agent(std::string_view listing, bool with_settings, entmiblog_str& agent)
{
    text::Lines lines(listing);
    if (!text::contains(lines.line(), "xml"))
        return false;

    if (with_settings) {
        // Settings cut short say nothing of the agent: it is not thereby switched off.
        if (!lines.find("enable"))
            return false;
        const auto enabled = lines.next();
        if (!enabled)
            return false;
        agent.snmpEnabled = text::contains(*enabled, "true");
        if (agent.snmpEnabled)
            read_credentials(listing, agent);
    }
    if (agent.snmpEnabled) {
        read_transport(lines, agent);
        read_description(lines, agent);
    }
    return true;
}
