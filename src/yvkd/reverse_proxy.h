// The connection over which woxd's reverse instance gets a copy of every notification.
#pragma once

#include "common/util/bytes.h"
#include "common/util/fd.h"

class ReverseProxy {
public:
    // Connects while woxd keeps its running marker, and disconnects when that is gone.
    void follow_marker();

    void copy(ByteView notify) const;

private:
    void woxd_rev_connect();

    Fd wox_sockfd_;
};
