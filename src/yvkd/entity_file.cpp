#include "yvkd/entity_file.h"

#include "common/channel/addresses.h"
#include "common/util/clock.h"
#include "common/util/files.h"
#include "common/util/log.h"
#include "common/util/settings.h"
#include "common/util/text.h"

namespace {

constexpr const char* ent_mib_file = "/etc/config/ent_mib/yvk.xml";

RateLimit timeToUpdateMoxIP{1800s};

std::string xml_escaped(std::string_view value)
{
    std::string escaped;
    for (const char c : value) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

std::string entity_xml(const std::string& address)
{
    return text::format("<vmw_ent_mib version=\"1.0\">\n"
                        "<logical>\n"
                        "<Descr>BMC SNMP Management Agent</Descr>\n"
                        "<Type>1.3.6.1.2.1</Type>\n"
                        "<Community>%s</Community>\n"
                        "<TAddress>%s</TAddress>\n"
                        "<TDomain>1.3.6.1.2.1.100.1.1</TDomain>\n"
                        "<ContextEngineID>None</ContextEngineID>\n"
                        "<ContextName>None</ContextName>\n"
                        "</logical>\n"
                        "</vmw_ent_mib>\n",
                        xml_escaped(snmp_community()).c_str(), address.c_str());
}

// Empty when the management processor has none, or does not answer.
std::string Mox_address()
{
    const std::optional<MoxIPv6> ipv6 = get_Mox_IPv6();
    const std::optional<std::string> ipv4 = get_Mox_IPv4();
    if (ipv4 != "0.0.0.0")
        return ipv4.value_or("");
    return ipv6 ? ipv6->address : "";
}

} // namespace

void update_ent_mib_xml()
{
    if (!timeToUpdateMoxIP.take_turn())
        return;
    const std::string address = Mox_address();
    if (address.empty())
        return;
    // The host's agent reads the file as it stands; it holds the community.
    constexpr mode_t owner_only = 0600;
    if (!files::replace(ent_mib_file, entity_xml(address), owner_only))
        yvk_syslog("Failed to create file %s\n", ent_mib_file);
}
