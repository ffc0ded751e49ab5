/*
 * Finds the host's release by sending localcli output through grep into files under /opt/yvk and
 * reading back the first line of each. The answer is held in one flag, which the clean-up
 * refreshes before it decides whether the text listings in /tmp may go.
 */
#include "common/collector/workaround.h"

#include "common/util/files.h"
#include "common/util/log.h"
#include "common/util/shell.h"
#include "common/util/text.h"

namespace {

constexpr const char* tmp = "/tmp";
constexpr const char* installation = "/opt/yvk";
constexpr const char* version_file = "/opt/yvk/esxi60U0.txt";
constexpr const char* update_file = "/opt/yvk/esxi60U02.txt";

bool in_effect = false;

// The first line of the version listing that contains `label`; empty when there is none.
std::string version_line(const char* label, const char* file)
{
    yvk_systemCmd(
        text::format("localcli system version get | grep %s > %s 2>/dev/null", label, file));
    const auto listing = files::read(file);
    if (!listing) {
        yvk_syslog("yvk: Failed to open file %s.\n", file);
        return {};
    }
    return std::string(text::Lines(*listing).line());
}

} // namespace

void get_esxi60_update_version()
{
    in_effect = false;
    if (!text::contains(version_line("Version:", version_file), "6.0"))
        return;
    const std::string update = version_line("Update", update_file);
    // An empty line means that the update could not be read, and that must not pass for update 0.
    in_effect = !update.empty() && text::number(text::field(update, "Update:")) == 0;
}

bool ESXi60U0WA()
{
    return in_effect;
}

void yvk_clear_data(std::string_view what)
{
    if (what != "all") {
        files::remove("/tmp/" + std::string(what));
        return;
    }

    files::remove(version_file);
    files::remove(update_file);
    get_esxi60_update_version();
    // The listings in /tmp have to outlive the clean-up when the flag is set, because they stand
    // in for commands that are not run.
    if (!in_effect)
        yvk_clear_data_files();
    files::remove_matching(tmp, {"yvk*.done", "bb*"});
    files::remove_drafts(installation);
}

void yvk_clear_data_files()
{
    files::remove_matching(tmp, {"yvk*.txt"});
}
