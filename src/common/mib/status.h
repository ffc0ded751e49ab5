// The two arrays in which the modules keep their revisions and conditions. The management
// processor reads them raw and learns the whole host's health in two requests.
#pragma once

#include "common/mib/condition.h"
#include "common/mib/value.h"

#include <optional>

namespace mib {

// A module's places in the arrays, and its MIB's revision.
struct ModuleStatus {
    std::optional<std::size_t> entry; // the MIB's number under the enterprise
    std::optional<std::size_t> health_slot;
    std::uint8_t major = 0;
    std::uint8_t minor = 0;

    // Before the module's registrations: enters the revision, and the condition ok.
    void begin_init() const;
    // After them: marks the MIB as available. What a preloaded table found meanwhile stands.
    void end_init() const;

    void set_condition(Condition condition) const;
    Condition condition() const;

    // The scalars of the module's revision group: major, minor and condition.
    std::vector<Numbered<>> revision_scalars() const;
};

ByteView qvrHostMibStatusArray();
ByteView qvrHostMibHealthStatusArray();

} // namespace mib
