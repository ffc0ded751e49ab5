// The Vorlane kit: a USB boot device that mirrors two microSD cards and keeps an event log.
#pragma once

#include "common/mib/condition.h"

#include <array>
#include <string>

// What the event log tells. Cards are numbered from 0, the slots that they sit in from 1.
struct UsbKitState {
    using PerCard = std::array<std::uint8_t, 2>;
    enum class Tolerance { non_redundant = 2, redundant = 3 };
    static constexpr int no_slot = -1;

    std::string FWVersion;
    std::string PartNumber;
    int Count = 2;
    PerCard ReadErrorCount{};
    PerCard WriteErrorCount{};
    PerCard ReadThreshold{};
    PerCard WriteThreshold{};
    Condition Status = Condition::ok;
    int FailedSlot = no_slot;
    int LastSlotWithError = no_slot;
    Tolerance FaultTolerance = Tolerance::redundant;
    PerCard Present{};
};

// The fields are the table's qvrSeUSBPortDevice columns.
struct qvrSeUSBPortTable_entry : UsbKitState {
    std::string Name;
    int Capacity = 0;
    std::string Manufacturer;
    std::string Model;
    std::string SerialNumber;

    std::string vorlane_LogFileDev; // empty when the kit shows no log LUN
};
