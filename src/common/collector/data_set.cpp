#include "common/collector/data_set.h"

#include "common/mib/log.h"
#include "common/util/files.h"
#include "common/util/log.h"
#include "common/util/shell.h"

// The marker is one of root's making, not what another user planted at its name.
bool DataSet::ready() const
{
    return files::owned_by_root(marker);
}

void DataSet::publish(Log failures) const
{
    // Its commands were cut short.
    if (StopEndsCommands::stopped())
        return;
    if (files::touch(marker))
        return;
    if (failures == Log::syslog)
        yvk_syslog("yvk: Failed to create donefile %s.\n", marker);
    else
        mib::log_error("Failed to create donefile %s.\n", marker);
}

void DataSet::release(std::initializer_list<const char*> consumed) const
{
    for (const char* file : consumed)
        files::remove(file);
    files::remove(marker);
}

std::optional<std::string> DataSet::consume(const char* file) const
{
    if (!ready())
        return std::nullopt;
    std::optional<std::string> listing = files::read(file);
    if (!listing)
        mib::log_error("Unable to open %s\n", file);
    release({file});
    return listing;
}

const std::optional<std::string>& LastListing::consume(const DataSet& set, const char* file)
{
    if (std::optional<std::string> listing = set.consume(file))
        last_ = std::move(listing);
    return last_;
}
