#include "bb/debug_log.h"

#include "common/util/files.h"
#include "common/util/text.h"

namespace {

constexpr const char* debug_switch = "/tmp/kry.text";
constexpr const char* debug_file = "/tmp/kry.debug";

bool bb_debug_log = false;

} // namespace

void BB_INIT_DEBUG()
{
    files::remove(debug_file);
    bb_debug_log = files::owned_by_root(debug_switch);
}

void LOG(const char* format, ...)
{
    if (!bb_debug_log)
        return;
    va_list arguments;
    va_start(arguments, format);
    files::append_log(debug_file, text::vformat(format, arguments));
    va_end(arguments);
}
