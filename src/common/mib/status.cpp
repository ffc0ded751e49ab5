/*
 * Keeps the status of all modules in two arrays that live as long as the process. A ModuleStatus
 * holds only indexes into them, so its const methods change the shared arrays and copies of it see
 * the same condition.
 */
#include "common/mib/status.h"

#include <array>

namespace mib {
namespace {

struct MibStatusEntry {
    static constexpr std::uint8_t available = 1;

    std::uint8_t stat;
    Condition cond;
    std::uint8_t major;
    std::uint8_t minor;
};
// The array is read as raw bytes, so size and field order are part of the format.
static_assert(sizeof(MibStatusEntry) == 4);

std::array<MibStatusEntry, 20> entries{};
std::array<Condition, 256> health{};

} // namespace

void ModuleStatus::begin_init() const
{
    if (entry) {
        entries.at(*entry).major = major;
        entries.at(*entry).minor = minor;
    }
    set_condition(Condition::ok);
}

void ModuleStatus::end_init() const
{
    if (entry)
        entries.at(*entry).stat = MibStatusEntry::available;
}

void ModuleStatus::set_condition(Condition condition) const
{
    if (entry)
        entries.at(*entry).cond = condition;
    if (health_slot)
        health.at(*health_slot) = condition;
}

Condition ModuleStatus::condition() const
{
    // set_condition() writes both places, so either would do. With neither index set, value()
    // throws.
    return health_slot ? health.at(*health_slot) : entries.at(entry.value()).cond;
}

std::vector<Numbered<>> ModuleStatus::revision_scalars() const
{
    return {
        {1, integer(major)},
        {2, integer(minor)},
        {3, integer([status = *this] { return status.condition(); })},
    };
}

ByteView qvrHostMibStatusArray()
{
    return bytes::of(entries);
}

ByteView qvrHostMibHealthStatusArray()
{
    return bytes::of(health);
}

} // namespace mib
