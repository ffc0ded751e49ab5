// A MIB table: its rows, the cache that has them loaded, and the answers to requests. A module
// declares the table as data and writes its loader.
#pragma once

#include "common/mib/value.h"
#include "common/util/clock.h"

#include <map>
#include <optional>

struct netsnmp_cache_s;

namespace mib {

// Rows by their instance (mib::index), which is also the order of a walk.
template <class Row>
using Rows = std::map<Oid, Row>;

// A request that finds the cache older than its timeout has the table loaded again.
struct Cache {
    std::chrono::seconds timeout{};
    int flags = 0;
};

// Sets of the library's cache flags.
namespace cache {
// Loaded by the first request; emptied before each load, and when it has expired.
inline constexpr int on_demand = 0x01;
// Loaded at registration; emptied before each load.
inline constexpr int preload = 0x1D;
// Loaded at registration; the loader finds the rows of the previous load and can compare.
inline constexpr int preload_and_keep_rows = 0x1F;
} // namespace cache

// The part of a table that does not depend on its row type.
class TableBase {
public:
    TableBase() = default;
    TableBase(const TableBase&) = delete;
    TableBase& operator=(const TableBase&) = delete;
    virtual ~TableBase() = default;

    // Runs the loader now, as a status check does; the cache's age is not touched.
    void load();

    // For a loader that could read nothing of what it serves: the first request `delay` after this
    // load has the table loaded again, instead of one a whole timeout later. Of no effect at the
    // load of a preloading cache, which comes before the table is registered.
    void load_again_after(std::chrono::seconds delay);

    // The name of a cell, for a notification that gives it a value of its own. Known once the
    // table is served.
    Oid name_of(std::uint32_t column, const Oid& instance) const;

protected:
    void register_table(const char* name, const Oid& root, Cache cache,
                        std::vector<std::uint32_t> columns);

private:
    friend struct TableHandler;

    virtual void fill() = 0;
    virtual void clear() = 0;
    virtual const Oid* instance_after(const Oid& instance) const = 0;
    virtual std::optional<Value> cell(std::uint32_t column, const Oid& instance) const = 0;

    Oid entry_;
    std::vector<std::uint32_t> columns_;
    bool keeps_rows_ = false;
    netsnmp_cache_s* cache_ = nullptr;
    std::chrono::seconds timeout_{};
};

// The library keeps a pointer to a served table, so it lives as long as the process.
template <class Row>
class Table final : public TableBase {
public:
    struct Definition {
        const char* name = nullptr;
        Oid oid;
        Cache cache;
        std::function<void(Rows<Row>&)> load;
        std::vector<Numbered<Row>> columns;
    };

    // Registers the table; a failure is logged. A preloading cache runs the loader from in here.
    void serve(Definition definition)
    {
        loader_ = std::move(definition.load);
        std::vector<std::uint32_t> numbers;
        for (Numbered<Row>& column : definition.columns) {
            numbers.push_back(column.number);
            readers_[column.number] = std::move(column.read);
        }
        register_table(definition.name, definition.oid, definition.cache, std::move(numbers));
    }

    const Rows<Row>& rows() const { return rows_; }

    // Some of a row's columns, for a notification.
    Varbinds varbinds(const Oid& instance, const Row& row,
                      std::initializer_list<std::uint32_t> columns) const
    {
        Varbinds result;
        for (const std::uint32_t column : columns)
            result.push_back({name_of(column, instance), readers_.at(column)(row)});
        return result;
    }

private:
    void fill() override
    {
        if (loader_)
            loader_(rows_);
    }

    void clear() override { rows_.clear(); }

    const Oid* instance_after(const Oid& instance) const override
    {
        const auto row = rows_.upper_bound(instance);
        return row == rows_.end() ? nullptr : &row->first;
    }

    std::optional<Value> cell(std::uint32_t column, const Oid& instance) const override
    {
        const auto row = rows_.find(instance);
        if (row == rows_.end())
            return std::nullopt;
        return readers_.at(column)(row->second);
    }

    std::function<void(Rows<Row>&)> loader_;
    std::map<std::uint32_t, std::function<Value(const Row&)>> readers_;
    Rows<Row> rows_;
};

} // namespace mib
