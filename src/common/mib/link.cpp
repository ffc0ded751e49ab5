#include "common/mib/link.h"

#include "common/channel/agentx.h"
#include "common/mib/library.h"
#include "common/mib/log.h"
#include "common/mib/transport.h"
#include "common/util/process.h"

#include <net-snmp/agent/agent_callbacks.h>

#include <optional>

namespace mib {
namespace {

constexpr const char* application = "yvkd";
constexpr int sub_agent_role = 1;

// How long the master is to wait for us: a status check can hold up an answer.
constexpr std::chrono::microseconds agentx_timeout = 120s;
constexpr std::chrono::seconds ping_interval = 15s;
constexpr std::chrono::seconds request_timeout = 10s;
// A request travels through the library in several hops, each of which makes a descriptor of its
// own ready: they are served in one wake-up, but no more than this many rounds, so that a master
// that never pauses cannot hold up the alarms and the status checks.
constexpr int most_rounds_per_wake_up = 16;

int on_configuration_read(int /*major*/, int /*minor*/, void* /*server*/, void* /*client*/)
{
    adopt_log_outputs();
    return 0;
}

bool begins_its_registration(const netsnmp_subtree& piece)
{
    return netsnmp_oid_equals(piece.start_a, piece.start_len, piece.name_a, piece.namelen) == 0;
}

// Where one registration encloses another, as a scalar group does a table below it, the library
// splits the outer one into pieces around the inner, and each piece names the whole registration.
// What it sends again after a reopen is one Register for each piece; so that each registration is
// sent once, as at the start, only the piece that begins at its root is left to be sent.
void send_only_the_first_piece_of_each_registration()
{
    for (subtree_context_cache* context = get_top_context_cache(); context; context = context->next)
        for (netsnmp_subtree* range = context->first_subtree; range; range = range->next)
            for (netsnmp_subtree* piece = range; piece; piece = piece->children)
                if (!begins_its_registration(*piece))
                    piece->flags |= SUBTREE_ATTACHED;
}

bool is_refused(const netsnmp_subtree& piece, const std::vector<Oid>& refused)
{
    return std::ranges::any_of(refused, [&](const Oid& subtree) {
        const std::vector<oid> name = to_library(subtree);
        return netsnmp_oid_equals(piece.name_a, piece.namelen, name.data(), name.size()) == 0;
    });
}

// The alarm that looks after the registrations of the session that is opening, while there is one:
// a session whose registrations have all been taken wakes the loop no more often than the ping.
unsigned registrations_alarm = 0;

void stop_looking_after_registrations()
{
    if (registrations_alarm != 0)
        snmp_alarm_unregister(registrations_alarm);
    registrations_alarm = 0;
}

// A session is whole only once the master has taken every registration that it was sent. Those
// that it refused, as it does while an older session of ours whose end it has not seen yet holds
// the subtrees, are sent again on this session, each once, until all are taken. Of one that it
// never answered nobody knows whether it holds it: the session makes way for a new one. Whichever
// way, the next Open starts the looking after again.
void send_refused_registrations_again(unsigned /*alarm*/, void* /*unused*/)
{
    if (transport_socket() < 0)
        return stop_looking_after_registrations(); // the next Open sends them all
    if (registration_unanswered()) {
        hang_up();
        return stop_looking_after_registrations();
    }
    const std::vector<Oid> refused = take_refused_registrations();
    if (!refused.empty()) {
        send_only_the_first_piece_of_each_registration();
        for (subtree_context_cache* context = get_top_context_cache(); context;
             context = context->next)
            for (netsnmp_subtree* range = context->first_subtree; range; range = range->next)
                for (netsnmp_subtree* piece = range; piece; piece = piece->children)
                    if (begins_its_registration(*piece) && is_refused(*piece, refused))
                        piece->flags &= ~SUBTREE_ATTACHED;
        register_mib_reattach();
    }
    if (registrations_taken()) {
        wait_for_registrations_is_over();
        stop_looking_after_registrations();
    }
}

// Runs when an Open has succeeded, before the library sends the registrations again. A session that
// was lost while they were being sent leaves the rest marked as sent.
int on_session_open(int /*major*/, int /*minor*/, void* /*server*/, void* /*client*/)
{
    register_mib_detach();
    send_only_the_first_piece_of_each_registration();
    if (registrations_alarm == 0)
        registrations_alarm = snmp_alarm_register(ping_interval.count(), SA_REPEAT,
                                                  send_refused_registrations_again, nullptr);
    return 0;
}

// We serve by number and keep no state in the library's files.
void do_without_library_files()
{
    std::string no_mibs = "mibs :";
    netsnmp_config_remember(no_mibs.data());
    netsnmp_set_mib_directory("");
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
}

void set_timing()
{
    netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_TIMEOUT,
                       agentx_timeout.count());
    netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_PING_INTERVAL,
                       ping_interval.count());
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_TIMEOUT, request_timeout.count());
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_RETRIES, 0);
}

// The library's descriptors and the longest that it may sleep, as it gives them.
struct Descriptors {
    int count = 0;
    fd_set readable{};
    std::optional<timespec> limit; // none: no alarm is due
};

Descriptors library_descriptors()
{
    Descriptors descriptors;
    int without_limit = 1;
    timeval limit{};
    FD_ZERO(&descriptors.readable);
    snmp_select_info(&descriptors.count, &descriptors.readable, &limit, &without_limit);
    if (!without_limit)
        descriptors.limit = timespec{.tv_sec = limit.tv_sec, .tv_nsec = limit.tv_usec * 1000};
    return descriptors;
}

// The library's own wait would sleep through a stop request that arrives just before it.
int wait_for_input(const Descriptors& descriptors, fd_set& readable)
{
    readable = descriptors.readable;
    const StopSignalsBlocked blocked;
    if (!yvk_running)
        return -1;
    return ::pselect(descriptors.count, &readable, nullptr, nullptr,
                     descriptors.limit ? &*descriptors.limit : nullptr, blocked.outer_mask());
}

// Serves what the library's descriptors hold already, without sleeping: a wait that does not sleep
// cannot miss a stop request. A request's hops go over the descriptors that the wait watched; one
// that a hop closed makes the look fail, which ends the rounds, and one that a hop opened waits for
// the next wake-up.
void serve_what_is_ready(const Descriptors& descriptors)
{
    for (int round = 0; round < most_rounds_per_wake_up && yvk_running; ++round) {
        fd_set readable = descriptors.readable;
        timeval now{};
        if (::select(descriptors.count, &readable, nullptr, nullptr, &now) <= 0)
            return;
        snmp_read(&readable);
    }
}

// The library's alarm callback, for an action without arguments.
void call_action(unsigned /*alarm*/, void* function)
{
    reinterpret_cast<void (*)()>(function)();
}

} // namespace

void open_link(std::function<void(ByteView)> copy_notify)
{
    netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET,
                          agentx::master_socket);
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, sub_agent_role);
    do_without_library_files();
    netsnmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_POST_READ_CONFIG,
                              on_configuration_read, nullptr, NETSNMP_CALLBACK_HIGHEST_PRIORITY);
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_INDEX_START, on_session_open,
                           nullptr);

    init_agent(application);
    install_transport(std::move(copy_notify));
    set_timing();
    init_snmp(application);
}

void close_link()
{
    snmp_shutdown(application);
}

bool wait_and_serve()
{
    const Descriptors descriptors = library_descriptors();
    fd_set readable;
    const int count = wait_for_input(descriptors, readable);
    if (count < 0)
        return false;

    if (count > 0) {
        snmp_read(&readable);
        serve_what_is_ready(descriptors);
    } else {
        snmp_timeout();
    }
    run_alarms();
    netsnmp_check_outstanding_agent_requests();
    return true;
}

void repeat_every(std::chrono::seconds period, void (*action)())
{
    snmp_alarm_register(period.count(), SA_REPEAT, call_action, reinterpret_cast<void*>(action));
}

void call_after(std::chrono::seconds delay, void (*action)())
{
    snmp_alarm_register(delay.count(), 0, call_action, reinterpret_cast<void*>(action));
}

// No module runs while an Open is under way, so for them a connection is an open session. The
// master passes on what comes on a session that it opened, whether or not it has taken every
// registration yet; a change record or a notification held back meanwhile would be lost.
int yvk_sockfd()
{
    return transport_socket();
}

bool daemonize()
{
    return netsnmp_daemonize(/*quit_immediately=*/1, /*stderr_log=*/0) == 0;
}

} // namespace mib
