// What kind of host this is, by the kernel's identity.
#pragma once

#include <string>
#include <string_view>

enum class EsxiRelease { other, v5_0, v5_1, later_5, v6 };

struct OsType {
    bool isVMwareHypervisor = false;
    bool isVMwareClassic = false;
    EsxiRelease isVMwareESXi_5 = EsxiRelease::other;

    bool has_entity_mib() const { return isVMwareESXi_5 >= EsxiRelease::v5_1; }
};

OsType classify_os(std::string_view system_name, std::string_view release);

// Asks the kernel once; os_type() gives the answer from then on.
void init_osType();
const OsType& os_type();

std::string node_name();
