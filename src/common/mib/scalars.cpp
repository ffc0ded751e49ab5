#include "common/mib/scalars.h"

#include "common/mib/library.h"
#include "common/mib/log.h"

#include <list>

namespace mib {
namespace {

// The library points into this list.
std::list<ScalarGroup> groups;

void get(const ScalarGroup& group, const Oid& arcs, netsnmp_request_info& request)
{
    // On its way through a GetNext that may take its start itself, the library first asks for that
    // start as a Get; the master's start is often the group's root, or a gap between our
    // registrations. Neither is an unknown object that anyone named, but a start that is one of
    // ours is served.
    const auto scalar = arcs.empty()
                            ? group.scalars.end()
                            : std::ranges::find(group.scalars, arcs.front(), &Numbered<>::number);
    if (scalar == group.scalars.end()) {
        if (!arcs.empty() && !request.inclusive && group.unknown_object_in)
            log_error("unknown object (%lu) in %s\n", static_cast<unsigned long>(arcs.front()),
                      group.unknown_object_in);
        netsnmp_request_set_error(&request, SNMP_NOSUCHOBJECT);
    } else if (arcs != Oid{scalar->number, 0}) {
        netsnmp_request_set_error(&request, SNMP_NOSUCHINSTANCE);
    } else {
        set_value(*request.requestvb, scalar->read());
    }
}

// A request that is left alone moves on to the next registration.
void get_next(const ScalarGroup& group, const Oid& arcs, netsnmp_request_info& request)
{
    for (const Numbered<>& scalar : group.scalars) {
        const Oid instance{scalar.number, 0};
        if (instance > arcs || (request.inclusive && instance == arcs)) {
            set_name(*request.requestvb, join(group.oid, instance));
            set_value(*request.requestvb, scalar.read());
            return;
        }
    }
}

int handle(netsnmp_mib_handler* handler, netsnmp_handler_registration* /*registration*/,
           netsnmp_agent_request_info* info, netsnmp_request_info* requests)
{
    const auto& group = *static_cast<const ScalarGroup*>(handler->myvoid);
    if (info->mode != MODE_GET && info->mode != MODE_GETNEXT) {
        if (group.unknown_mode_in)
            log_error("unknown mode (%d) in %s\n", info->mode, group.unknown_mode_in);
        return SNMP_ERR_GENERR;
    }

    for (netsnmp_request_info* request = requests; request; request = request->next) {
        if (request->processed)
            continue;
        const std::optional<Oid> arcs = arcs_below(group.oid, *request);
        if (info->mode == MODE_GET)
            get(group, arcs.value_or(Oid()), *request);
        else if (arcs)
            get_next(group, *arcs, *request);
    }
    return SNMP_ERR_NOERROR;
}

void register_at(const Oid& root, ScalarGroup group)
{
    ScalarGroup& kept = groups.emplace_back(std::move(group));
    if (auto* registration = create_registration(kept.name, root, handle, &kept))
        netsnmp_register_handler(registration);
}

} // namespace

void serve(ScalarGroup group)
{
    const Oid root = group.oid;
    register_at(root, std::move(group));
}

void serve_scalar(const char* name, const Oid& object, std::function<Value()> read)
{
    ScalarGroup group;
    group.name = name;
    group.oid.assign(object.begin(), object.end() - 1);
    if (read)
        group.scalars.emplace_back(object.back(), std::move(read));
    register_at(object, std::move(group));
}

} // namespace mib
