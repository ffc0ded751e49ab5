// The records of the operating system: its boot, shutdown, identity and usage.
#pragma once

#include "bb/records.h"

#include <string>

// Once for each boot of the host; does nothing once that record is in the log.
void BB_LOG_OS_BOOT();
void BB_LOG_OS_SHUTDOWN();
// Made only once the identity has been read.
bool BB_LOG_OS_INFORMATION();

// yvkd writes neither of these, but the log's readers know their codes.
bool BB_LOG_HOST_NAME();
bool BB_LOG_OS_EVENT(const BB_YVK_OsEventData& event, const std::string& source,
                     const std::string& message);

// Waits for the sample that the collector takes at its start, unasked, as for one asked for now.
// False only when the process was told to stop first.
bool bb_wait();
// A sample has been asked for, or is expected, and has not been taken yet.
bool usage_sample_awaited();
// Takes the sample that was asked for, waiting for it only as long as the request leaves. False
// when none was read: it has not come yet, the collector wrote none, or the process was told to
// stop first.
bool get_usage_data();
void forget_usage_sample();

// The three usage records from the next sample, at most once a minute. True once they are made, or
// when the last ones are less than a minute old; those that the log refused are kept for
// log_refused_usage until the next pass, whose own take their place. A pass whose sample has not
// come is finished by the next call, with the sample that it asked for.
bool BB_LOG_DYNAMIC();
// Sends again, from the sample of their pass, the usage records that the log refused. True once
// none is left.
bool log_refused_usage();
bool usage_refused();
