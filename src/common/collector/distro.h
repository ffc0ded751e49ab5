// The operating system's identity, from the version listing of the start-up pass.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct distro_id_t {
    std::string Vendor;
    std::string LongDistro;
    std::string Description;
    std::string Role;
    std::string Code;
    std::string VersionString;
    std::string SysDescr;
    int Version = 0;
    int SubVersion = 0;
    int BuildNumber = 0;
    int ServicePack = 0;
};

// The output of "localcli system version get", followed by that of "uname -a".
std::optional<distro_id_t> parse_distro(std::string_view listing);

// Read once for each process, from the listing that the collector has published; empty as long as
// that has not succeeded.
distro_id_t getDistro();
bool distro_known();
