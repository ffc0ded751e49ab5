// Which installed bundles the maker's software table lists, and what it says about them: everything
// that is not VMware's, a few inbox drivers, and of all drivers only those in use.
#pragma once

#include "common/mib/date_and_time.h"
#include "common/software/bundle.h"

#include <functional>
#include <span>
#include <vector>

enum class SoftwareKind { driver = 2, agent = 3, application = 5 };

struct netsnmp_swver_entry_t {
    std::uint32_t version_index = 0;
    SoftwareKind version_type = SoftwareKind::driver;
    std::string version_name;
    std::string version_desc;
    mib::DateAndTime version_date{};
    std::string version_loc;
    std::string version_version;
};

// `modules` is the host's module listing. `exists` is asked where a tool has two possible homes.
std::vector<netsnmp_swver_entry_t>
select_bundles(std::span<const sw_table> bundles, std::string_view modules,
               const std::function<bool(const std::string& path)>& exists);

// From "2019-06-20T14:22:33.123456+00:00". Pieces that are missing are 0.
mib::DateAndTime parse_install_date(std::string_view date);
