#include "bb/log_record.h"

#include "bb/catalogue.h"
#include "bb/debug_log.h"
#include "bb/messages.h"

namespace {

constexpr const char* class_name = "YVK";
constexpr int none = -1;
constexpr unsigned processor_feeder_flags = 0x04000000;
constexpr int assumed_processor_count = 1024;

struct {
    int s_yvk_bb_class = none;
    // The feeders' handles. The second carries the processor usage, the first all the rest.
    int s_MainFeeder = none;
    int s_ProcessorUsageFeeder = none;
    int processor_count = 0;
    bool s_DescriptorsUploaded = false;
} state;

int& feeder_for(BB_YVK_Codes code)
{
    return code == BB_CODE_YVK_PROCESSOR_USAGE ? state.s_ProcessorUsageFeeder : state.s_MainFeeder;
}

bool allocate_class()
{
    state.s_yvk_bb_class = bb_class_allocate(class_name);
    if (state.s_yvk_bb_class == bb_failure)
        LOG("BB_INIT: Can't allocate YVK class\n");
    return state.s_yvk_bb_class != bb_failure;
}

bool register_main_feeder()
{
    const int result = bb_register(class_name, state.s_yvk_bb_class, 0, BLACKBOX_MAX_BLOB_SIZE,
                                   state.s_MainFeeder);
    if (result != bb_success)
        LOG("BB_INIT:  RegisterBlackboxFeeder failed (%d)\n", result);
    return result == bb_success;
}

bool register_processor_feeder()
{
    const int count = state.processor_count > 0 ? state.processor_count : assumed_processor_count;
    const int result =
        bb_register_array(class_name, state.s_yvk_bb_class, processor_feeder_flags,
                          sizeof(BB_YVK_ProcessorUsageData), count, state.s_ProcessorUsageFeeder);
    if (result != bb_success)
        LOG("BB_INIT: InitFeeders: RegisterBlackboxArrayFeeder failed (%d)\n", result);
    return result == bb_success;
}

bool _BB_INIT()
{
    return (state.s_yvk_bb_class != none || allocate_class()) &&
           (state.s_MainFeeder != none || register_main_feeder()) &&
           (state.s_ProcessorUsageFeeder != none || register_processor_feeder());
}

bool upload(const BLACKBOX_DESCRIPTOR& descriptor)
{
    const bool is_code = descriptor.Flags == BLACKBOX_DESCRIPTOR::Scope::code;
    const auto send = is_code ? bb_descriptor_code : bb_descriptor_field;
    int& handle = feeder_for(descriptor.Code);

    int result = send(handle, bytes::of(descriptor));
    if (result == bb_invalid_handle) {
        handle = none;
        if (!_BB_INIT())
            return false;
        result = send(handle, bytes::of(descriptor));
    }
    if (result != bb_success)
        LOG(is_code ? "UploadCodeDescriptor: bb_descriptor_code failed (%d)\n"
                    : "UploadFieldDescriptor: bb_descriptor_field failed (%d)\n",
            result);
    return result == bb_success;
}

bool UploadDescriptors()
{
    if (!state.s_DescriptorsUploaded)
        state.s_DescriptorsUploaded =
            std::ranges::all_of(catalogue_descriptors(state.s_yvk_bb_class), upload);
    return state.s_DescriptorsUploaded;
}

// Each string ends in a NUL, and so does the list of them.
Bytes build_record(ByteView payload, const std::vector<std::string>& strings)
{
    Bytes record = bytes::copy(payload);
    for (const std::string& string : strings) {
        // A NUL of its own would move the later strings into the wrong fields.
        bytes::append(record, bytes::of_text(string.c_str()));
        record.push_back(0);
    }
    if (!strings.empty())
        record.push_back(0);
    return record;
}

bool set_code(BB_YVK_Codes code)
{
    int result = bb_code_set(feeder_for(code), code);
    if (result == bb_invalid_handle) {
        LOG("LogRecord: Invalid handle, code = %d; calling BB_INIT\n", code);
        state.s_MainFeeder = state.s_ProcessorUsageFeeder = none;
        if (!_BB_INIT())
            return false;
        result = bb_code_set(feeder_for(code), code);
    }
    if (result != bb_success)
        LOG("LogRecord: SetBlackboxFeederCode failed (%d)\n", result);
    return result == bb_success;
}

bool send_record(BB_YVK_Codes code, ByteView record)
{
    const auto send = code == BB_CODE_YVK_PROCESSOR_USAGE ? bb_log_array : bb_log;
    const int result = send(feeder_for(code), record);
    if (result == bb_invalid_handle)
        feeder_for(code) = none;

    if (result == bb_success)
        LOG("LogRecord: Logged record for code %d\n", code);
    else
        LOG("LogRecord: LogBlackboxData failed (%d)\n", result);
    return result == bb_success;
}

} // namespace

bool LogRecord(BB_YVK_Codes code, ByteView payload, const std::vector<std::string>& strings)
{
    if (payload.size() > BLACKBOX_MAX_BLOB_SIZE) {
        LOG("LogRecord: DataSize exceeds BLACKBOX_MAX_BLOB_SIZE (%zu > %zu)\n", payload.size(),
            BLACKBOX_MAX_BLOB_SIZE);
        return false;
    }
    if (!_BB_INIT() || !UploadDescriptors())
        return false;

    const Bytes record = build_record(payload, strings);
    if (record.size() > BLACKBOX_MAX_BLOB_SIZE) {
        LOG("LogRecord: Strings cause data to exceed BLACKBOX_MAX_BLOB_SIZE\n");
        return false;
    }
    return set_code(code) && send_record(code, record);
}

std::optional<int> main_feeder_handle()
{
    return state.s_MainFeeder == none ? std::nullopt : std::optional(state.s_MainFeeder);
}

void set_processor_count(int count)
{
    state.processor_count = count;
}

void forget_registration()
{
    state.s_yvk_bb_class = state.s_MainFeeder = state.s_ProcessorUsageFeeder = none;
}

void setMoxReset()
{
    state.s_DescriptorsUploaded = false;
}

void _BB_SHUTDOWN()
{
    if (state.s_MainFeeder == none)
        return;
    bb_unregister(state.s_MainFeeder);
    bb_unregister(state.s_ProcessorUsageFeeder);
}
