// The module's four tables, and what they have in common.
#pragma once

#include "common/mib/status.h"
#include "common/mib/table.h"
#include "common/util/text.h"

#include <algorithm>

void initialize_table_qvriScsiInstanceAttributesTable();
void initialize_table_qvriScsiPortalAttributesTable();
void initialize_table_qvriScsiSessionAttributesTable();
// Its loader sets the module's condition and sends the link notifications.
void initialize_table_qvriScsiConnectionAttributesTable(const mib::ModuleStatus& status);

// The instance table's description column, without an instance, as the link notifications name it.
mib::Oid qvriScsiInstDescr();

inline constexpr mib::Cache iscsi_cache{120s, mib::cache::preload_and_keep_rows};
inline constexpr int protocol_tcp = 6;

// A text column. Rows keep their texts whole, because they are recognised by them.
template <class Row>
auto text_column(std::string Row::*field)
{
    constexpr std::size_t width = 127;
    return mib::octets([field](const Row& row) { return text::cut(row.*field, width); });
}

template <class Row>
struct RowChanges {
    std::vector<Row> lost;
    std::vector<Row> gained;
};

// Brings the rows in line with a listing. A record's index is its position in the listing, which
// shifts as others come and go; a row keeps the index that it was created with.
template <class Row>
RowChanges<Row> follow_listing(mib::Rows<Row>& rows, std::vector<Row> unclaimed)
{
    RowChanges<Row> changes;
    for (auto position = rows.begin(); position != rows.end();) {
        Row& row = position->second;
        const auto record =
            std::ranges::find_if(unclaimed, [&](const Row& other) { return row.is(other); });
        if (record == unclaimed.end()) {
            changes.lost.push_back(row);
            position = rows.erase(position);
            continue;
        }
        record->place = row.place;
        row = *record;
        unclaimed.erase(record);
        ++position;
    }

    for (Row& record : unclaimed) {
        while (!rows.try_emplace(record.place.instance(), record).second)
            ++record.place.Index;
    }
    changes.gained = std::move(unclaimed);
    return changes;
}

// A column that repeats a part of the row's index.
template <class Row>
auto index_column(std::uint32_t Row::Place::*part)
{
    return mib::gauge([part](const Row& row) { return row.place.*part; });
}
