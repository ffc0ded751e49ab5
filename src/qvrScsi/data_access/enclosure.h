// The enclosures of a SAS controller, and which drive sits in which of their slots.
#pragma once

#include "common/util/bytes.h"

#include <string>
#include <vector>

struct STORBOX {
    std::uint16_t deviceId = 0;
    std::size_t slotCount = 0;
    std::size_t slotOffset = 0; // the number of the first slot
    std::size_t enclConnectorIndex = 0;
    std::string portName;
    int pdCount = 0;
    std::vector<std::uint16_t> pdIdList; // by slot number

    // The device IDs in its occupied slots, in the order of the slots.
    std::vector<std::uint16_t> drive_ids() const;
};

// The records of an MR_ENCL_LIST_EXT, up to the first that does not hold what it claims to.
std::vector<STORBOX> parse_enclosure_list(ByteView list);

// The first list that has any enclosures fixes them and their slots; later ones update them.
// Returns whether the controller answered.
bool GetStorBoxInfo(int ctrl, std::vector<STORBOX>& boxes);
