#include "common/collector/distro.h"

#include "common/collector/data_set.h"
#include "common/util/files.h"
#include "common/util/text.h"

namespace {

constexpr std::size_t product_word_width = 31;
constexpr std::size_t version_width = 9;
constexpr std::size_t vendor_width = 29;
constexpr std::size_t long_distro_width = 127;
constexpr std::size_t sys_descr_width = 254;

std::optional<distro_id_t> cached;

// Each line has its place: one that lacks its label there is not looked for elsewhere.
std::string_view next_labelled(text::Lines& lines, std::string_view label)
{
    const std::string_view line = lines.line();
    return text::contains(line, label) ? line : "";
}

} // namespace

std::optional<distro_id_t> parse_distro(std::string_view listing)
{
    text::Lines lines(listing);
    // A command that failed printed nothing, or something else.
    if (const auto heading = lines.next(); !heading || !text::contains(*heading, "VersionGet"))
        return std::nullopt;

    const std::string_view product_line = next_labelled(lines, "Product");
    const std::string product = text::cut(text::word(product_line, 1), product_word_width) + " " +
                                text::cut(text::word(product_line, 2), product_word_width);
    const std::string version =
        text::cut(text::word(next_labelled(lines, "Version"), 1), version_width);
    const int build = text::number(text::after(next_labelled(lines, "Build"), "-"));
    const int update = text::number(text::word(next_labelled(lines, "Update"), 1));
    const int patch = text::number(text::word(next_labelled(lines, "Patch"), 1));

    distro_id_t distro;
    distro.VersionString = text::format("%s Build-%d", version.c_str(), build);
    if (update >= 1)
        distro.VersionString += text::format(" Update %d", update);
    if (patch >= 1)
        distro.VersionString += text::format(" Patch %d", patch);

    distro.Vendor = text::cut(product, vendor_width);
    distro.Description = cleanStr(product + " " + distro.VersionString);
    distro.LongDistro = text::cut(distro.Description, long_distro_width);
    distro.Role = "Server";
    distro.Code = "Server_3";
    distro.SysDescr = text::cut(lines.line(), sys_descr_width);
    distro.BuildNumber = build;

    std::string_view numbers = version;
    distro.Version = text::take_number(numbers).value_or(0);
    distro.SubVersion = text::take(numbers, ".") ? text::number(numbers) : 0;
    return distro;
}

distro_id_t getDistro()
{
    // The collector lists the identity again while it cannot be read, and publishes the listing
    // only once it is whole.
    if (!cached && data_set::os_version.ready() && files::owned_by_root(data_file::os_version))
        if (const auto listing = files::read(data_file::os_version))
            cached = parse_distro(*listing);
    return cached.value_or(distro_id_t{});
}

bool distro_known()
{
    return cached.has_value();
}
