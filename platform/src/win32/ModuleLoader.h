// LoadLibraryW's name mapping: "x.dll" is the Linux library "libx.so", looked for first in the
// folder of the running executable (where Windows looks first too), then on the dlopen path.
#pragma once

#include <string>
#include <vector>

namespace sw {

// The dlopen names to try for a Windows module name, in order.
std::vector<std::string> ModuleCandidates(const std::string& name, const std::string& exeFolder);
// The folder of /proc/self/exe, without a trailing slash; empty when unknown.
std::string ExecutableFolder();

}  // namespace sw
