// `zvsim edid <configuration> [display]`: the EDID the driver hands out for a display of a
// configuration file, as hex, then decoded by edid-decode when it is installed.
#pragma once

#include <cstdio>
#include <string>

namespace zvsim {

// 0 when printed; 1 with a line on `err` for a bad configuration or display index, or when
// edid-decode fails (its exit status or the signal that ended it).
int PrintEdid(const std::string& configPath, const std::string& display, FILE* out, FILE* err);

}  // namespace zvsim
