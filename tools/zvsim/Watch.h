// `zvsim watch <trace>`: follows a trace as the driver writes it, redrawing one status line in place
// (frames per second, drops, latency, display state, last checksum), and prints the report once the
// summary arrives.
#pragma once

#include <cstdio>
#include <string>

namespace zvsim {

// 0 once a run's summary has been read; waits for the file to appear. A file whose last run had
// already ended when the watch began is followed into the next run. 1 with one line on `err` when the
// path is not a regular file or a whole line is not a trace line.
int Watch(const std::string& path, FILE* out, FILE* err);

}  // namespace zvsim
