// The connection over which woxd's reverse instance gets a copy of every notification.
#pragma once

#include "common/util/bytes.h"
#include "common/util/fd.h"

class ReverseProxy {
public:
    // Connects while woxd keeps its running marker, and disconnects when that is gone.
    void follow_marker();

    // Never holds the caller for more than a moment: a reader that does not take the copy by then
    // loses it.
    void copy(ByteView notify);

private:
    void woxd_rev_connect();

    Fd wox_sockfd_;
};
