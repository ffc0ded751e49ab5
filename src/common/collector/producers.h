// The producers that only run the host's listing commands. Each fills the files of its data set and
// publishes it. A command that fails leaves an empty file: judging that is up to the consumer.
#pragma once

#include <functional>

void get_hdist_data();
void get_hfsys_data();
void get_sysmod_data();
void get_hcswrun_data();
void get_hhswrun_data();
void get_ent_data();
void get_nic_info();
void get_fc_data();
void get_sas_data();
void get_iscsi_data();
void get_usb_dev();
void read_usb_log();

// Answers the health-log process's request with the listings that `write_listings` writes.
void bb_get_static_data(const std::function<void()>& write_listings);
