#include "yvkd/loop.h"

#include "common/mib/link.h"
#include "yvkd/modules.h"

void run_yvk_loop(ReverseProxy& reverse_proxy)
{
    const std::span<const StatusCheck> checks = status_checks();
    for (std::size_t step = 0; mib::wait_and_serve(); step = (step + 1) % checks.size()) {
        reverse_proxy.follow_marker();
        checks[step]();
    }
}
