// What the stand-in management processor's health log was sent.
#pragma once

#include "common/util/text.h"
#include "support/host.h"

#include <string>
#include <vector>

using Strings = std::vector<std::string>;

struct HealthLog {
    Strings lines;

    // What has come since the last call.
    static HealthLog take() { return {host::take_lines("mp/health-log")}; }

    // The rest of each line that begins with `start`.
    Strings all(std::string_view start) const
    {
        Strings found;
        for (const std::string& line : lines)
            if (line.starts_with(start))
                found.push_back(line.substr(start.size()));
        return found;
    }

    // "class, feeder, descriptors, OS Info, Driver": a run of like lines is named once.
    std::string outline() const
    {
        std::string names;
        std::string_view last;
        for (const std::string& line : lines) {
            std::string_view name = text::word(line);
            if (name == "record")
                name = text::before(text::after(line, " "), ",");
            else if (name == "code" || name == "field")
                name = "descriptors";
            if (name != last)
                names.append(names.empty() ? "" : ", ").append(name);
            last = name;
        }
        return names;
    }
};
