// One reading command, sent to a disk through the kernel's SCSI generic pass-through.
#pragma once

#include "common/util/bytes.h"

#include <chrono>
#include <optional>

// The bytes that the disk sent, at most `length`. Nothing when the kernel, the transport or the
// disk refuses the command.
std::optional<Bytes> read_from_disk(int fd, Bytes cdb, std::size_t length,
                                    std::chrono::seconds timeout = std::chrono::seconds(60));
