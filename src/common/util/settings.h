// The settings that come from the environment.
#pragma once

#include <cstdlib>
#include <string>

// The community of woxd's traps and of the management processor's entry in the entity MIB.
inline std::string snmp_community()
{
    const char* value = std::getenv("YVK_SNMP_COMMUNITY");
    return value ? value : "wendle";
}
