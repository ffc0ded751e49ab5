// The file with which woxd -D ends both reverse processes. It stays until they are started again.
#pragma once

#include "common/util/files.h"

#include <chrono>

inline constexpr const char* stop_wox_rev = "/opt/yvk/stop_wox_rev.text";
// The lock that both reverse processes hold while they live (see presence.h).
inline constexpr const char* reverse_instance = "reverse";
// Held by whoever starts or stops the reverse instance, from its look at the instance's lock until
// the instance holds that lock or has been told to stop, and by an instance that is about to end:
// so no two instances run, and no start is answered by an instance that is ending.
inline constexpr const char* reverse_start = "reverse.start";
// How long a command waits for another to be done with the start lock: as long as a stop may take.
inline constexpr std::chrono::seconds longest_start_wait{40};
// What the reverse instance's processes are called.
inline constexpr const char* reverse_process_name = "woxd_rev";

inline bool stop_requested()
{
    return files::exists(stop_wox_rev);
}
