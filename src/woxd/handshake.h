// The exchanges with which a process enters and leaves the relay service. They log their failures,
// and when one finds that the management processor was reset it waits for it to come back.
#pragma once

#include "woxd/bmc.h"

bool do_hello_fwd(const Bmc& bmc);
bool go_bye_fwd(const Bmc& bmc);

bool do_hello_rev(const Bmc& bmc);
bool do_connect_rev(const Bmc& bmc);
// Closes the channel, whatever the outcome.
bool go_bye_rev(Bmc& bmc);
