/*
 * Translates between the program's Oid and Value types and the structures of Net-SNMP, and
 * prepares read-only handler registrations. Names are handed over through to_library, while
 * arcs_below goes the other way and places a requested name relative to a root.
 */
#include "common/mib/library.h"

namespace mib {

std::vector<oid> to_library(const Oid& name)
{
    return {name.begin(), name.end()};
}

void set_name(netsnmp_variable_list& variable, const Oid& name)
{
    // The temporary array lasts until the call returns, which is enough because the library copies
    // the name.
    snmp_set_var_objid(&variable, to_library(name).data(), name.size());
}

void set_value(netsnmp_variable_list& variable, const Value& value)
{
    const auto set = [&](const void* data, std::size_t size) {
        snmp_set_var_typed_value(&variable, static_cast<u_char>(value.type), data, size);
    };
    // Sizes are in bytes, so a name counts its arcs times sizeof(oid). Content of no listed kind
    // sets nothing.
    if (const auto* number = std::get_if<long>(&value.content))
        set(number, sizeof *number);
    else if (const auto* text = std::get_if<std::string>(&value.content))
        set(text->data(), text->size());
    else if (const auto* arcs = std::get_if<Oid>(&value.content))
        set(to_library(*arcs).data(), arcs->size() * sizeof(oid));
}

std::optional<Oid> arcs_below(const Oid& root, const netsnmp_request_info& request)
{
    const netsnmp_variable_list& variable = *request.requestvb;
    const Oid name(variable.name, variable.name + variable.name_length);
    const auto [in_root, in_name] = std::ranges::mismatch(root, name);
    if (in_root == root.end())
        return Oid(in_name, name.end());
    // A name before the whole subtree gives an empty result, the same as the root itself. With
    // root 1.3.6, 1.3.6.4.0 gives 4.0, 1.3.5 gives an empty name, and 1.3.7 gives nothing.
    if (in_name == name.end() || *in_name < *in_root)
        return Oid();
    return std::nullopt;
}

netsnmp_handler_registration* create_registration(const char* name, const Oid& root,
                                                  Netsnmp_Node_Handler* handler, void* context)
{
    netsnmp_handler_registration* registration = netsnmp_create_handler_registration(
        name, handler, to_library(root).data(), root.size(), HANDLER_CAN_RONLY);
    if (registration)
        registration->handler->myvoid = context;
    return registration;
}

} // namespace mib
