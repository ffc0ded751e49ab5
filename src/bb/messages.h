// The requests of the health-log service. A writer has a class allocated, registers feeders under
// it, describes its record codes, and then logs: first the code, then the record's bytes.
//
// Unless it says otherwise, each function returns the reply code or bb_failure, and sets its last
// argument, if that is a reference, only on bb_success.
#pragma once

#include "bb/packets.h"
#include "common/util/bytes.h"

#include <span>
#include <string_view>

// Here bb_success means that there is no health log.
int bb_supported(int& status);
int bb_status(int handle, int& status);
// bb_log_disabled when software or hardware has switched the log off.
int bb_disabled(int& status);

// The class number, or bb_failure.
int bb_class_allocate(std::string_view name);

int bb_register(std::string_view name, unsigned cls, unsigned flags, unsigned size, int& handle);
int bb_register_array(std::string_view name, unsigned cls, unsigned flags, unsigned size,
                      unsigned count, int& handle);
int bb_unregister(int handle);

int bb_descriptor_class(int handle, ByteView toc);
int bb_descriptor_code(int handle, ByteView toc);
int bb_descriptor_field(int handle, ByteView toc);

int bb_code_set(int handle, unsigned code);
int bb_filter(int handle, int type, std::span<const std::uint32_t> filter);

int bb_log(int handle, ByteView data);
int bb_log_array(int handle, ByteView data);
int bb_log_instance(int handle, unsigned instance, ByteView data);
int bb_log_static(int handle, ByteView data);
