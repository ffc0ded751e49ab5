// The producers that only run the host's listing commands. Each fills the files of its data set and
// publishes it. A command that fails leaves an empty file: judging that is up to the consumer.
// Each returns whether all of its commands succeeded, for the schedule to run it again sooner when
// they did not.
#pragma once

#include <functional>

bool get_hdist_data();
bool get_hfsys_data();
bool get_sysmod_data();
bool get_hcswrun_data();
bool get_hhswrun_data();
bool get_ent_data();
bool get_nic_info();
bool get_fc_data();
bool get_sas_data();
bool get_iscsi_data();
bool get_usb_dev();
bool read_usb_log();

// Answers the health-log process's request with the listings that `write_listings` writes.
// Returns whether it answered: the health-log process judges the listings.
bool bb_get_static_data(const std::function<void()>& write_listings);
