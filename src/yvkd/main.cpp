// yvkd: serves the host's inventory and health to the management processor.
//
// It runs as three processes: this one, the AgentX sub-agent; the collector; and the health-log
// recorder. They share what was read before the forks, and each ends on its own signal.

#include "bb/daemon.h"
#include "common/collector/workaround.h"
#include "common/mib/link.h"
#include "common/mib/log.h"
#include "common/mib/notification.h"
#include "common/pci/inventory.h"
#include "common/pci/supported.h"
#include "common/smbios/smbios.h"
#include "common/software/inventory.h"
#include "common/util/host.h"
#include "common/util/log.h"
#include "common/util/process.h"
#include "common/util/shell.h"
#include "common/util/version.h"
#include "yvkd/collection.h"
#include "yvkd/loop.h"
#include "yvkd/modules.h"
#include "yvkd/reverse_proxy.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr const char* collector_process_name = "yvkd-dc";
constexpr const char* bb_process_name = "yvkd-kry";

constexpr int exit_unsupported = 1;
constexpr int exit_not_detached = 255;

constexpr const char* usage = "usage: yvkd [-D<tokens>] [-f] [-L]\n"
                              "\t-f      Do not fork() from the calling shell.\n"
                              "\t-DTOKEN[,TOKEN,...]\n"
                              "\t\tTurn on debugging output for the given TOKEN(s).\n"
                              "\t\tWithout any tokens specified, it defaults to printing\n"
                              "\t\tall the tokens (which is equivalent to the keyword 'ALL').\n"
                              "\t\tYou might want to try ALL for extremely verbose output.\n"
                              "\t\tNote: You can't put a space between the -D and the TOKENs.\n"
                              "\t-I<interval>\n"
                              "\t\tThe <interval> parameter indicates how often performance data\n"
                              "\t\twill be logged to Black Box:\n"
                              "\t\t\t0 = do not log any performance counters (default)\n"
                              "\t\t\t1 = log performance counters every minute\n"
                              "\t\t\t2 = log performance counters every 10 minutes\n"
                              "\t\t\t3 = log performance counters every hour\n"
                              "\t-L\tDo not open a log file; print all messages to stderr.";

// The collector keeps the launching shell's standard error, whose reader may be long gone. Unlike
// SIG_IGN, a handler is not passed on to the commands that we run.
void survive_broken_pipes()
{
    std::signal(SIGPIPE, [](int /*signal*/) {});
}

// What all three processes start from.
void prepare()
{
    yvk_clear_data("all");
    catch_stop_signals();
    survive_broken_pipes();
    init_osType();
    if (!PCIinit())
        yvk_syslog(" PCI initialization failed. Some functionality may not exist.");
    generate_data_files();
    init_sw_installed_table();
    yvk_systemCmd("mkdir -p /etc/config/ent_mib");
}

void serve()
{
    ReverseProxy reverse_proxy;
    mib::open_link([&](ByteView notify) { reverse_proxy.copy(notify); });
    init_yvk_modules();
    mib::notify_cold_start();
    mib::log_info("---- yvkd done with initialize...\n");

    run_yvk_loop(reverse_proxy);

    yvk_syslog("performing shutdown...");
    deinit_yvk_modules();
    mib::close_link();
}

int run_daemon(bool foreground)
{
    SmBiosInit(SmbiosScope::with_firmware_table);
    if (!system_is_supported(current_Mox_generation)) {
        yvk_syslog("yvkd ver %s: Server not supported.", yvk_version);
        return exit_unsupported;
    }
    yvk_syslog("yvkd ver %s: Supported server detected.", yvk_version);
    prepare();

    // A child keeps the name that it was forked under.
    set_process_name(collector_process_name);
    yvk_collector_daemon();

    mib::adopt_log_outputs();
    if (!foreground) {
        mib::log_to_syslog();
        set_process_name(main_process_name);
        if (!mib::daemonize())
            return exit_not_detached;
    }
    mib::log_info("yvkd ver %s is running...\n", yvk_version);

    set_process_name(bb_process_name);
    bb_main_daemon();
    set_process_name(main_process_name);

    serve();
    yvk_clear_data_files();
    yvk_syslog("yvkd ver %s: yvkd has shutdown.", yvk_version);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    restrict_new_modes();
    close_inherited_descriptors();

    bool foreground = false;
    for (int option = 0; (option = ::getopt(argc, argv, "D:fLOIAS")) != -1;) {
        switch (option) {
        case 'D':
            mib::enable_debug_tokens(optarg);
            break;
        case 'f':
            foreground = true;
            mib::log_to_stderr();
            break;
        case 'L':
            break;
        case 'S':
            yvk_syslog("yvkd ver %s: Running check for supported server...", yvk_version);
            return check_server_support() ? 0 : exit_unsupported;
        default:
            std::fprintf(stderr, "unknown option %c\n", option);
            std::puts(usage);
            return 0;
        }
    }
    return run_daemon(foreground);
}
