#include "qvrSe/data_access/usb_events.h"

#include "common/util/text.h"

#include <cctype>

namespace {

using text::contains;

constexpr std::size_t event_width = 127;

bool is_printable(std::uint8_t byte)
{
    return std::isprint(byte);
}

// The session, when the text begins with a stamp and one.
std::optional<int> session_of(std::string_view text)
{
    constexpr int numbers = 7;
    std::optional<int> number;
    for (int i = 0; i < numbers; ++i) {
        number = text::take_number(text);
        if (!number || !text::take(text, ":"))
            return std::nullopt;
    }
    return number;
}

void add_event(std::string_view text, std::vector<UsbEvent>& events)
{
    if (const std::optional<int> session = session_of(text)) {
        if (!events.empty() && events.back().session != *session)
            events.clear();
        events.push_back({text::cut(text, UsbEvent::stamp_length), *session, std::string(text)});
    } else if (!events.empty()) {
        events.push_back({events.back().stamp, events.back().session, std::string(text)});
    }
}

// The card that a character of a word names, as in "(1)" or "SD0".
std::optional<std::size_t> card_at(std::string_view word, std::size_t position)
{
    const std::string_view digit = text::from(word, position).substr(0, 1);
    if (digit != "0" && digit != "1")
        return std::nullopt;
    return digit == "1";
}

Condition condition_of(std::string_view state)
{
    return contains(state, "Active") ? Condition::ok : Condition::degraded;
}

// What has been met of the summary.
struct Summary {
    std::optional<std::string> part_number;
    std::optional<std::string> firmware;
    std::optional<Condition> system;
    std::array<std::optional<Condition>, 2> cards;
    UsbKitState kit;

    bool complete() const
    {
        return part_number && firmware && kit.Present[0] && kit.Present[1] && cards[0] && cards[1];
    }
};

// A count has one octet, and stays at the top of that.
std::uint8_t count_of(std::optional<int> reported)
{
    return static_cast<std::uint8_t>(std::clamp(reported.value_or(0), 0, int{UINT8_MAX}));
}

// "Error Status SD1 = (write threshold, read threshold, write errors, read errors)"
void read_error_status(std::string_view message, UsbKitState& kit)
{
    const auto card = static_cast<std::size_t>(text::number(text::after(message, "SD")));
    if (card >= kit.Present.size())
        return;

    kit.Present[card] = 1;
    std::string_view numbers = text::after(text::after(message, "="), "(");
    for (auto* field :
         {&kit.WriteThreshold, &kit.ReadThreshold, &kit.WriteErrorCount, &kit.ReadErrorCount}) {
        (*field)[card] = count_of(text::take_number(numbers));
        text::take(numbers, ",");
    }
}

bool is_summary_line(std::string_view message)
{
    return std::ranges::any_of(
        std::initializer_list<std::string_view>{"Vorlane part number", "Active Fw Version",
                                                "System State", "Error Status", "SD0 State",
                                                "SD1 State"},
        [message](std::string_view line) { return contains(message, line); });
}

void read_summary_line(std::string_view message, Summary& summary)
{
    const auto word = [message](std::size_t position) { return text::word(message, position); };
    if (contains(message, "Vorlane part number")) {
        summary.part_number = word(3);
    } else if (contains(message, "Active Fw Version")) {
        summary.firmware = word(3);
    } else if (contains(message, "System State")) {
        summary.kit.FaultTolerance = contains(word(2), "Non-redundant")
                                         ? UsbKitState::Tolerance::non_redundant
                                         : UsbKitState::Tolerance::redundant;
        summary.system = condition_of(word(3));
    } else if (contains(message, "Error Status")) {
        read_error_status(message, summary.kit);
    } else if (contains(message, "SD0 State")) {
        summary.cards[0] = condition_of(word(2));
    } else if (contains(message, "SD1 State")) {
        summary.cards[1] = condition_of(word(2));
    }
}

// Returns whether the count rose.
bool raise(std::uint8_t& count, std::string_view reported)
{
    const std::uint8_t value = count_of(text::number(reported));
    const bool rose = value > count;
    count = std::max(count, value);
    return rose;
}

// "Transfer Error on (1) read = 3 write = 0"
void read_transfer_error(std::string_view message, UsbKitState& kit, usb_trap_st& traps)
{
    const std::optional<std::size_t> card = card_at(text::word(message, 3), 1);
    if (!card)
        return;
    kit.LastSlotWithError = static_cast<int>(*card) + 1;
    const std::string_view counts = text::after(message, "=");
    traps.read_error[*card] |= raise(kit.ReadErrorCount[*card], counts);
    traps.write_error[*card] |= raise(kit.WriteErrorCount[*card], text::after(counts, "="));
}

} // namespace

std::vector<UsbEvent> parse_usb_log(ByteView copy)
{
    std::vector<UsbEvent> events;
    auto end = copy.begin();
    for (auto begin = end; (begin = std::find_if(end, copy.end(), is_printable)) != copy.end();) {
        end = std::find_if_not(begin, copy.end(), is_printable);
        add_event(text::cut(std::string(begin, end), event_width), events);
    }
    return events;
}

UsbKitState get_startup_info(std::span<const UsbEvent> events)
{
    Summary summary;
    for (auto event = events.begin(); event != events.end() && !summary.complete(); ++event)
        read_summary_line(event->text, summary);

    UsbKitState kit = summary.kit;
    kit.PartNumber = summary.part_number.value_or("");
    kit.FWVersion = summary.firmware.value_or("");
    const bool both_active = summary.cards[0] == Condition::ok && summary.cards[1] == Condition::ok;
    kit.Status = summary.system.value_or(both_active ? Condition::ok : Condition::degraded);
    kit.Count = kit.Present[0] + kit.Present[1];
    for (const int card : {0, 1})
        if (!kit.Present[card])
            kit.FailedSlot = card + 1;
    return kit;
}

bool summary_written(std::span<const UsbEvent> events)
{
    Summary summary;
    for (const UsbEvent& event : events) {
        if (!is_summary_line(event.text) || contains(event.text, "SD1 State"))
            return true;
        read_summary_line(event.text, summary);
        if (summary.complete())
            return true;
    }
    return false;
}

usb_trap_st process_events(std::span<const UsbEvent> events, UsbKitState& kit)
{
    usb_trap_st traps;
    for (const UsbEvent& event : events) {
        if (contains(event.text, "Card Sync Failed")) {
            traps.cardSyncFailed = true;
        } else if (contains(event.text, "Transfer Error")) {
            read_transfer_error(event.text, kit, traps);
        } else if (contains(event.text, "Redundancy lost")) {
            // "Redundancy lost, active card SD0"
            kit.FailedSlot = card_at(text::word(event.text, 4), 2) == 0u ? 2 : 1;
            kit.Status = Condition::degraded;
            traps.redundancyLost = true;
        } else if (contains(event.text, "Redundancy regained")) {
            kit.FailedSlot = UsbKitState::no_slot;
            kit.Status = Condition::ok;
            kit.Count = 2;
            traps.redundancyRestored = true;
        }
    }
    return traps;
}
