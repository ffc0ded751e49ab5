#include "qvriScsi/data_access/listings.h"

#include "common/util/text.h"

#include <algorithm>
#include <cctype>

namespace {

using namespace iscsi;

constexpr std::size_t name_width = 63;
constexpr std::size_t description_width = 127;
constexpr std::size_t text_width = 255;

// The column titles and the dashes under them.
constexpr std::size_t heading_lines = 2;

std::size_t announced_rows(std::string_view listing)
{
    const auto count = text::number<std::size_t>(text::Lines(listing).line());
    return count - std::min(count, heading_lines);
}

std::vector<std::string_view> table_rows(std::string_view listing)
{
    std::vector<std::string_view> rows = text::lines(listing, 1 + heading_lines);
    rows.resize(std::min(rows.size(), announced_rows(listing)));
    return rows;
}

AddressType address_type(std::string_view address)
{
    return text::contains(address, ".") ? AddressType::ipv4 : AddressType::ipv6;
}

// The "Label: value" lines of one session or connection, by position from its "Adapter:" line.
struct Block {
    std::vector<std::string_view> lines;

    std::string_view value(std::size_t line) const
    {
        return line < lines.size() ? text::word(lines[line], 1) : "";
    }

    std::string string(std::size_t line, std::size_t width = text_width) const
    {
        return text::cut(value(line), width);
    }

    std::uint32_t number(std::size_t line) const
    {
        return static_cast<std::uint32_t>(text::number<std::int64_t>(value(line)));
    }

    template <class Enum>
    Enum choice(std::size_t line, std::string_view mark, Enum marked, Enum otherwise) const
    {
        if (line >= lines.size())
            return Enum::unknown;
        return text::contains(value(line), mark) ? marked : otherwise;
    }

    Truth truth(std::size_t line) const { return choice(line, "true", Truth::yes, Truth::no); }

    Digest digest(std::size_t line) const
    {
        return choice(line, "NONE", Digest::none, Digest::crc32c);
    }

    AddressType type_of_address(std::size_t line) const
    {
        return line < lines.size() ? address_type(value(line)) : AddressType::unknown;
    }
};

std::optional<std::vector<Block>> split_blocks(std::string_view listing)
{
    text::Lines lines(listing);
    std::string_view count_line = lines.line();
    const auto announced = text::take_number<std::size_t>(count_line);

    std::vector<Block> blocks;
    std::size_t counted = 0;
    while (const auto line = lines.next()) {
        if (text::contains(*line, "Adapter"))
            ++counted;
        if (text::contains(*line, "Adapter:"))
            blocks.emplace_back();
        if (!blocks.empty())
            blocks.back().lines.push_back(*line);
    }
    if (announced != counted)
        return std::nullopt;
    return blocks;
}

// Whether the name stands in the line on its own: vmhba3 is not vmhba33.
bool mentions(std::string_view line, std::string_view name)
{
    const auto in_a_name = [&](std::size_t at) {
        return at < line.size() && std::isalnum(static_cast<unsigned char>(line[at]));
    };
    for (auto at = line.find(name); at != line.npos; at = line.find(name, at + 1))
        if ((at == 0 || !in_a_name(at - 1)) && !in_a_name(at + name.size()))
            return true;
    return false;
}

std::uint32_t getHbaIndex(std::span<const iSCSIHBA> hbas, std::string_view name)
{
    const auto hba = std::ranges::find(hbas, name, &iSCSIHBA::HBAName);
    return hba == hbas.end() ? 0 : hba->Index;
}

std::uint32_t getSessionIndex(std::span<const iSCSISession> sessions,
                              const iSCSIConnection& connection)
{
    for (const iSCSISession& session : sessions)
        if (session.is(connection))
            return session.place.Index;
    return 0;
}

// Makes a record of each block, and places it by its adapter and its position.
template <class Record>
std::optional<std::vector<Record>> read_blocks(std::string_view listing,
                                               std::span<const iSCSIHBA> hbas,
                                               Record (*read_attributes)(const Block&))
{
    const auto blocks = split_blocks(listing);
    if (!blocks)
        return std::nullopt;

    std::vector<Record> records;
    for (const Block& block : *blocks) {
        Record& record = records.emplace_back(read_attributes(block));
        record.HBAName = block.string(0, name_width);
        record.targetName = block.string(1);
        record.ISID = block.string(2);
        record.place.HbaIndex = getHbaIndex(hbas, record.HBAName);
        record.place.Index = records.size();
    }
    return records;
}

iSCSISession session_attributes(const Block& block)
{
    iSCSISession session;
    session.DataPDUInOrder = block.truth(5);
    session.DataSequenceInOrder = block.truth(6);
    session.ErrorRecoveryLevel = block.number(9);
    session.ImmediateData = block.truth(11);
    session.InitialR2T = block.truth(12);
    session.MaxBurstLength = block.number(13);
    session.MaxOutstandingR2T = block.number(15);
    session.TSIH = block.number(16);
    return session;
}

iSCSIConnection connection_attributes(const Block& block)
{
    iSCSIConnection connection;
    connection.CID = block.number(3);
    connection.DataDigest = block.digest(4);
    connection.HeaderDigest = block.digest(5);
    connection.RecvMarker = block.truth(6);
    connection.MaxRecvDataSegLength = block.number(8);
    connection.MaxXmitDataSegLength = block.number(9);
    connection.SendMarker = block.truth(10);
    connection.RemoteAddr = block.string(13);
    connection.RemoteAddrType = block.type_of_address(13);
    connection.LocalAddr = block.string(14);
    connection.LocalAddrType = block.type_of_address(14);
    connection.State =
        block.choice(18, "logged_in", ConnectionState::logged_in, ConnectionState::unknown);
    return connection;
}

} // namespace

std::optional<std::size_t> getiScsiHbaCount(std::string_view adapters)
{
    text::Lines lines(adapters);
    const auto announced = text::whole_number<std::size_t>(text::trim(lines.line()));
    std::vector<std::string_view> listed;
    while (const auto line = lines.next())
        listed.push_back(*line);
    if (!announced || *announced != listed.size())
        return std::nullopt;
    if (listed.empty())
        return 0;
    if (listed.size() < heading_lines || !text::contains(listed[0], "Adapter") ||
        !listed[1].starts_with('-'))
        return std::nullopt;
    return listed.size() - heading_lines;
}

std::vector<iSCSIHBA> getiScsiHbaData(std::string_view adapters)
{
    text::Lines lines(adapters);
    lines.skip();
    const std::size_t title = lines.line().find("Description");
    const std::size_t column = title == std::string_view::npos ? 0 : title;

    std::vector<iSCSIHBA> hbas;
    for (const std::string_view row : table_rows(adapters)) {
        iSCSIHBA& hba = hbas.emplace_back();
        hba.Index = hbas.size();
        hba.HBAName = text::cut(text::word(row), name_width);
        hba.modelName = text::cut(text::from(row, column), description_width);
    }
    return hbas;
}

std::string getiScsiHbaVendor(std::string_view details, std::string_view HBAName)
{
    constexpr std::size_t lines_before_vendor = 2;
    constexpr std::size_t lines_after_vendor = 9;

    std::string_view vendor;
    text::Lines lines(details);
    while (const auto line = lines.next()) {
        if (!mentions(*line, HBAName))
            continue;
        lines.skip(lines_before_vendor);
        const std::string_view field = lines.line();
        if (text::contains(field, "Vendor") && text::contains(field, ":"))
            vendor = text::from(text::after(field, ":"), 1);
        lines.skip(lines_after_vendor);
    }
    return text::cut(vendor, description_width);
}

// Adapter, target, address, port and portal group tag. Portal rows stay once served, so a line
// that is not one of these is no portal.
bool is_portal_line(std::string_view row)
{
    constexpr std::size_t port = 3;
    constexpr std::size_t group_tag = 4;
    return !text::word(row, 2).empty() && text::whole_number(text::word(row, port)) &&
           text::whole_number(text::word(row, group_tag));
}

std::vector<iSCSIPortal> getiScsiPortals(std::string_view listing, std::span<const iSCSIHBA> hbas)
{
    std::vector<iSCSIPortal> portals;
    std::uint32_t position = 0;
    for (const std::string_view row : table_rows(listing)) {
        ++position;
        if (!is_portal_line(row))
            continue;
        iSCSIPortal& portal = portals.emplace_back();
        portal.HbaIndex = getHbaIndex(hbas, text::word(row));
        portal.Index = position;
        portal.address = text::cut(text::word(row, 2), text_width);
        portal.addrType = address_type(portal.address);
    }
    return portals;
}

std::optional<std::vector<iSCSISession>> getiScsiSessions(std::string_view listing,
                                                          std::span<const iSCSIHBA> hbas)
{
    return read_blocks(listing, hbas, session_attributes);
}

std::optional<std::vector<iSCSIConnection>>
getiScsiConnections(std::string_view listing, std::span<const iSCSIHBA> hbas,
                    std::span<const iSCSISession> sessions)
{
    auto connections = read_blocks(listing, hbas, connection_attributes);
    if (connections)
        for (iSCSIConnection& connection : *connections)
            connection.place.SessionIndex = getSessionIndex(sessions, connection);
    return connections;
}
