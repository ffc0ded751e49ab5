#include "common/software/bundle.h"

#include "common/util/text.h"

namespace {

constexpr std::size_t short_text = 127;
constexpr std::size_t long_text = 255;

struct Element {
    std::string_view open;
    std::string_view close;
    std::string sw_table::*field;
    std::size_t max_length;
};

constexpr Element elements[] = {
    {"<name>", "</name>", &sw_table::name, short_text},
    {"<version>", "</version>", &sw_table::version, short_text},
    {"<vendor>", "</vendor>", &sw_table::vendor, short_text},
    {"<summary>", "</summary>", &sw_table::summary, long_text},
    {"<description>", "</description>", &sw_table::description, long_text},
    {"<release-date>", "</release-date>", &sw_table::releasedate, short_text},
    {"<installdate>", "</installdate>", &sw_table::installdate, short_text},
    {"<acceptance-level>", "</acceptance-level>", &sw_table::acceptancelevel, short_text},
};

} // namespace

sw_table parse_bundle(std::string_view xml)
{
    sw_table bundle;
    for (const std::string_view line : text::lines(xml)) {
        for (const Element& element : elements)
            if (const auto value = text::between(line, element.open, element.close))
                bundle.*element.field = text::cut(*value, element.max_length);
        if (text::contains(line, "<tag>driver"))
            bundle.swtag = "driver";
        else if (text::contains(line, "<tag>module"))
            bundle.swtag = "module";
    }
    return bundle;
}
