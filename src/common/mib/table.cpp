/*
 * Connects a table to the library through a registration with a cache handler in front of the
 * table's own. A request first passes the cache, which calls load() when the rows are too old, and
 * then TableHandler::handle(), which answers from the rows. The virtual methods of TableBase hide
 * the row type from all of this.
 */
#include "common/mib/table.h"

#include "common/mib/library.h"
#include "common/mib/log.h"

namespace mib {

// The header spells these flags as plain numbers, so that modules can use them without the
// library's headers; here they are checked against the library's.
static_assert(cache::on_demand == NETSNMP_CACHE_DONT_INVALIDATE_ON_SET);
static_assert(cache::preload == (cache::on_demand | NETSNMP_CACHE_DONT_FREE_EXPIRED |
                                 NETSNMP_CACHE_DONT_AUTO_RELEASE | NETSNMP_CACHE_PRELOAD));
static_assert(cache::preload_and_keep_rows ==
              (cache::preload | NETSNMP_CACHE_DONT_FREE_BEFORE_LOAD));

// The library's calls into a table.
struct TableHandler {
    struct Cell {
        std::uint32_t column = 0;
        Oid instance;
    };

    // The arcs {3, 7, 2} are column 3 of the row {7, 2}. Without arcs the column is 0, from which
    // a walk starts at the first column.
    static Cell split(const Oid& arcs)
    {
        return arcs.empty() ? Cell{} : Cell{arcs.front(), Oid(arcs.begin() + 1, arcs.end())};
    }

    static void get(const TableBase& table, const Cell& wanted, netsnmp_request_info& request)
    {
        // The search needs columns_ sorted, as register_table() leaves it. It also keeps unknown
        // columns from cell(), whose reader lookup would throw.
        if (!std::ranges::binary_search(table.columns_, wanted.column))
            netsnmp_request_set_error(&request, SNMP_NOSUCHOBJECT);
        else if (const auto value = table.cell(wanted.column, wanted.instance))
            set_value(*request.requestvb, *value);
        else
            netsnmp_request_set_error(&request, SNMP_NOSUCHINSTANCE);
    }

    // A request that is left alone moves on to the next registration.
    static void get_next(const TableBase& table, const Cell& last, netsnmp_request_info& request)
    {
        // A walk goes down one column before it enters the next. With columns 1 and 2 and rows {4}
        // and {9}, the cell after column 1, row {9} is column 2, row {4}: nothing follows {9} in
        // column 1, and column 2 is searched from the empty instance.
        for (const std::uint32_t column : table.columns_) {
            if (column < last.column)
                continue;
            const Oid* next = table.instance_after(column == last.column ? last.instance : Oid());
            if (next) {
                set_name(*request.requestvb, table.name_of(column, *next));
                // The instance is the key of a row that exists, so cell() has a value to give.
                set_value(*request.requestvb, *table.cell(column, *next));
                return;
            }
        }
    }

    static int handle(netsnmp_mib_handler* handler, netsnmp_handler_registration* /*registration*/,
                      netsnmp_agent_request_info* info, netsnmp_request_info* requests)
    {
        const auto& table = *static_cast<const TableBase*>(handler->myvoid);
        for (netsnmp_request_info* request = requests; request; request = request->next) {
            if (request->processed)
                continue;
            // A name outside the table has no arcs: a Get then answers that there is no such
            // object, and a GetNext is left alone.
            const std::optional<Oid> arcs = arcs_below(table.entry_, *request);
            if (info->mode == MODE_GET)
                get(table, split(arcs.value_or(Oid())), *request);
            else if (info->mode == MODE_GETNEXT && arcs)
                get_next(table, split(*arcs), *request);
        }
        return SNMP_ERR_NOERROR;
    }

    // A loader without data leaves the table as it is for the period, which is no failure.
    static int cache_load(netsnmp_cache* /*cache*/, void* table)
    {
        static_cast<TableBase*>(table)->load();
        return 0;
    }

    static void cache_free(netsnmp_cache* /*cache*/, void* table)
    {
        static_cast<TableBase*>(table)->clear();
    }
};

void TableBase::load()
{
    // Takes back what load_again_after() shortened at an earlier load. This has to come before
    // fill(), whose loader may shorten it again.
    if (cache_)
        cache_->timeout = static_cast<int>(timeout_.count());
    // A direct call does not pass through the library's cache, so the rows have to be emptied here
    // as well.
    if (!keeps_rows_)
        clear();
    fill();
}

// The library stamps the cache when the loader returns, and compares its age with the timeout.
void TableBase::load_again_after(std::chrono::seconds delay)
{
    // The timeout is never lengthened: with a timeout of 30 s, a delay of 10 s gives 10 and one of
    // 60 s gives 30.
    if (cache_)
        cache_->timeout = static_cast<int>(std::min(delay, timeout_).count());
}

Oid TableBase::name_of(std::uint32_t column, const Oid& instance) const
{
    return join(join(entry_, {column}), instance);
}

void TableBase::register_table(const char* name, const Oid& root, Cache cache,
                               std::vector<std::uint32_t> columns)
{
    // Set before the cache is made, as a preloading loader may already call name_of().
    entry_ = join(root, {1});
    columns_ = std::move(columns);
    std::ranges::sort(columns_);
    keeps_rows_ = cache.flags & NETSNMP_CACHE_DONT_FREE_BEFORE_LOAD;

    auto* registration = create_registration(name, root, TableHandler::handle, this);
    const auto give_up = [&](const char* reason) {
        log_error("%s%s\n", reason, name);
        netsnmp_handler_registration_free(registration);
    };
    if (!registration)
        return give_up("error creating handler registration for ");

    netsnmp_cache* library_cache = netsnmp_cache_create(
        static_cast<int>(cache.timeout.count()), TableHandler::cache_load, TableHandler::cache_free,
        to_library(root).data(), static_cast<int>(root.size()));
    if (!library_cache)
        return give_up("error creating cache for ");
    // Flags and magic must be in place before the cache handler is made, because for a preloading
    // cache that call runs the loader at once, with magic as its table.
    library_cache->flags = cache.flags;
    library_cache->magic = this;

    netsnmp_mib_handler* cache_handler = netsnmp_cache_handler_get(library_cache);
    if (!cache_handler)
        return give_up("error creating cache handler for ");
    // The injected handler runs ahead of the table's own, so the rows are loaded before they are
    // read.
    if (netsnmp_inject_handler(registration, cache_handler) != SNMPERR_SUCCESS)
        return give_up("error injecting cache handler for ");

    // From here on the registration is the library's, also when it refuses it.
    if (netsnmp_register_handler(registration) != MIB_REGISTERED_OK)
        return log_error("error registering table handler for %s\n", name);
    // Stays null unless the registration succeeded; load() and load_again_after() then leave the
    // timeout alone.
    cache_ = library_cache;
    timeout_ = cache.timeout;
}

} // namespace mib
