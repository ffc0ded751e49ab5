// The product's version, as logged and as served.
#pragma once

inline constexpr const char* yvk_version = "670.11.4.2-4";
