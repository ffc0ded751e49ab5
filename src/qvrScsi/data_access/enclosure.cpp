#include "qvrScsi/data_access/enclosure.h"

#include "common/util/text.h"
#include "qvrScsi/data_access/storelib_client.h"

namespace {

constexpr std::uint16_t empty_slot = 0xFFFF;

// Several times what the 256 devices of a controller can need.
constexpr std::uint32_t largest_list = 256 * 1024;

constexpr std::size_t port_name_width = 15;

// The slot numbers below this one have an entry in pdIdList.
std::size_t end_of_slots(const STORBOX& box)
{
    return box.slotCount + std::min<std::size_t>(box.slotOffset, 1);
}

std::optional<STORBOX> parse_enclosure(ByteView record)
{
    const auto info = bytes::read<MR_ENCL_INFO_EXT>(record);
    STORBOX box;
    box.deviceId = info.deviceId;
    box.slotCount = info.slotCount;
    box.slotOffset = info.slotOffset;
    box.enclConnectorIndex = info.enclConnectorIndex;
    box.pdCount = info.pdCount;

    constexpr std::size_t first_id = offsetof(MR_ENCL_INFO_EXT, pdIdList);
    constexpr std::size_t id_size = sizeof(std::uint16_t);
    if (record.size() < first_id + end_of_slots(box) * id_size)
        return std::nullopt;
    for (std::size_t slot = 0; slot < end_of_slots(box); ++slot)
        box.pdIdList.push_back(bytes::read<std::uint16_t>(record, first_id + slot * id_size));
    return box;
}

// Nothing when the controller did not answer, or its answer cannot be a list.
std::optional<std::vector<STORBOX>> list_enclosures(int ctrl)
{
    const Bytes head_bytes = GetEnclListExt(ctrl, sizeof(MR_ENCL_LIST_EXT));
    if (head_bytes.empty())
        return std::nullopt;
    const auto head = bytes::read<MR_ENCL_LIST_EXT>(head_bytes);
    if (head.count == 0)
        return std::vector<STORBOX>();
    if (head.totalSize < sizeof head)
        return std::nullopt;
    const Bytes list = GetEnclListExt(ctrl, std::min(head.totalSize, largest_list));
    if (list.empty())
        return std::nullopt;
    return parse_enclosure_list(list);
}

} // namespace

std::vector<std::uint16_t> STORBOX::drive_ids() const
{
    std::vector<std::uint16_t> ids;
    for (std::size_t slot = slotOffset; pdCount > 0 && slot < pdIdList.size(); ++slot)
        if (pdIdList[slot] != empty_slot)
            ids.push_back(pdIdList[slot]);
    return ids;
}

std::vector<STORBOX> parse_enclosure_list(ByteView list)
{
    const std::uint32_t count = bytes::read<MR_ENCL_LIST_EXT>(list).count;
    ByteView rest = bytes::slice(list, offsetof(MR_ENCL_LIST_EXT, encl));

    std::vector<STORBOX> boxes;
    while (boxes.size() < count) {
        const std::size_t size = bytes::read<MR_ENCL_INFO_EXT>(rest).sizeOfThisEnclInfo;
        auto box = parse_enclosure(bytes::slice(rest, 0, size));
        if (!box)
            break;
        boxes.push_back(std::move(*box));
        rest = bytes::slice(rest, size);
    }
    return boxes;
}

bool GetStorBoxInfo(int ctrl, std::vector<STORBOX>& boxes)
{
    const auto answer = list_enclosures(ctrl);
    if (!answer)
        return false;
    const std::vector<STORBOX>& listed = *answer;
    if (listed.empty())
        return true;
    if (boxes.empty())
        boxes = listed;

    const std::vector<std::string> connectors = GetSASConnectorFunc(ctrl);
    for (const STORBOX& now : listed) {
        const auto box = std::ranges::find(boxes, now.deviceId, &STORBOX::deviceId);
        if (box == boxes.end())
            continue;
        box->pdCount = now.pdCount;
        box->enclConnectorIndex = now.enclConnectorIndex;
        if (now.enclConnectorIndex < connectors.size())
            box->portName = text::cut(connectors[now.enclConnectorIndex], port_name_width);
        std::copy_n(now.pdIdList.begin(), std::min(now.pdIdList.size(), box->pdIdList.size()),
                    box->pdIdList.begin());
    }
    return true;
}
