// The file with which woxd -D ends both reverse processes. It stays until they are started again.
#pragma once

#include "common/util/files.h"

inline constexpr const char* stop_wox_rev = "/opt/yvk/stop_wox_rev.text";
// The lock that both reverse processes hold while they live (see presence.h).
inline constexpr const char* reverse_instance = "reverse";

inline bool stop_requested()
{
    return files::exists(stop_wox_rev);
}
