// Scalar objects, each served at its instance .0.
#pragma once

#include "common/mib/value.h"

#include <optional>

namespace mib {

// Scalars directly under one identifier, in ascending order and in one registration.
struct ScalarGroup {
    const char* name = nullptr;
    Oid oid;
    // What the log calls the group's handler when a request's mode, or its object, is unknown.
    const char* unknown_mode_in = nullptr;
    const char* unknown_object_in = nullptr;
    std::vector<Numbered<>> scalars;
};

void serve(ScalarGroup group);

// One scalar in a registration of its own. Without `read` it is registered but has no value.
void serve_scalar(const char* name, const Oid& object, std::function<Value()> read);

} // namespace mib
