// The benchmark's floor for yvkd: a bare AgentX sub-agent that serves a number of objects of one
// table from memory, with the library's own loop, so that what a request costs it is what the
// library and the stand-in host cost.
//
// usage: floor-agent OBJECTS
// The library wants its headers in this order.
#include <net-snmp/net-snmp-config.h>

#include <net-snmp/net-snmp-includes.h>

#include <net-snmp/agent/net-snmp-agent-includes.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* application = "floor-agent";
constexpr const char* master_socket = "/var/agentx/bmc";
// The playpen of the library's own enterprise, where nothing else lives.
constexpr oid table_root[] = {1, 3, 6, 1, 4, 1, 8072, 9999, 9999, 1, 1};
constexpr std::size_t root_length = sizeof table_root / sizeof table_root[0];

// The columns of a row, much like the kinds of value that yvkd serves most.
constexpr u_char column_types[] = {ASN_INTEGER, ASN_OCTET_STR, ASN_INTEGER, ASN_COUNTER, ASN_GAUGE};
constexpr std::size_t column_count = sizeof column_types;

struct Object {
    std::vector<oid> name;
    u_char type;
    long number;
    std::string text;
};

std::vector<Object> objects;

// Column by column, row by row: the order of a walk.
void make_objects(std::size_t count)
{
    const std::size_t rows = (count + column_count - 1) / column_count;
    for (std::size_t column = 1; objects.size() < count; ++column)
        for (std::size_t row = 1; row <= rows && objects.size() < count; ++row) {
            Object object{{table_root, table_root + root_length},
                          column_types[column - 1],
                          static_cast<long>(row * column),
                          ""};
            object.name.push_back(column);
            object.name.push_back(row);
            if (object.type == ASN_OCTET_STR)
                object.text = "floor object " + std::to_string(row);
            objects.push_back(std::move(object));
        }
}

bool before(const Object& object, const netsnmp_variable_list* name)
{
    return snmp_oid_compare(object.name.data(), object.name.size(), name->name, name->name_length) <
           0;
}

void fill(netsnmp_variable_list* variable, const Object& object)
{
    if (object.type == ASN_OCTET_STR) {
        snmp_set_var_typed_value(variable, object.type, object.text.data(), object.text.size());
    } else {
        const long value = object.number;
        snmp_set_var_typed_value(variable, object.type, &value, sizeof value);
    }
}

int serve(netsnmp_mib_handler* /*handler*/, netsnmp_handler_registration* /*registration*/,
          netsnmp_agent_request_info* info, netsnmp_request_info* requests)
{
    for (netsnmp_request_info* request = requests; request; request = request->next) {
        netsnmp_variable_list* variable = request->requestvb;
        auto found = std::lower_bound(objects.begin(), objects.end(), variable, before);
        if (info->mode == MODE_GET) {
            if (found != objects.end() &&
                snmp_oid_compare(found->name.data(), found->name.size(), variable->name,
                                 variable->name_length) == 0)
                fill(variable, *found);
            else
                netsnmp_set_request_error(info, request, SNMP_NOSUCHINSTANCE);
        } else if (info->mode == MODE_GETNEXT) {
            if (found != objects.end() &&
                snmp_oid_compare(found->name.data(), found->name.size(), variable->name,
                                 variable->name_length) == 0)
                ++found;
            // Past the last object the library goes on to the next registration.
            if (found != objects.end()) {
                snmp_set_var_objid(variable, found->name.data(), found->name.size());
                fill(variable, *found);
            }
        } else {
            netsnmp_set_request_error(info, request, SNMP_ERR_NOTWRITABLE);
        }
    }
    return SNMP_ERR_NOERROR;
}

volatile std::sig_atomic_t running = 1;

void stop(int /*signal*/)
{
    running = 0;
}

} // namespace

int main(int argc, char** argv)
{
    const long count = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (count <= 0) {
        std::fprintf(stderr, "usage: floor-agent OBJECTS\n");
        return 2;
    }
    make_objects(count);

    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 1);
    netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET, master_socket);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    init_agent(application);
    netsnmp_register_handler(netsnmp_create_handler_registration(
        "floor", serve, table_root, root_length - 1, HANDLER_CAN_RONLY));
    init_snmp(application);

    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    while (running)
        agent_check_and_process(1);
    snmp_shutdown(application);
}
