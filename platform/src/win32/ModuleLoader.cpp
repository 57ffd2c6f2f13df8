/*
 * Turns a Windows module name into the names to try with dlopen, and finds the executable's
 * folder, which the caller passes in as the first place to look.
 */
#include "win32/ModuleLoader.h"

#include <strings.h>
#include <unistd.h>

#include <climits>

namespace sw {

std::vector<std::string> ModuleCandidates(const std::string& name, const std::string& exeFolder) {
    constexpr size_t kSuffix = 4;  // ".dll"
    // The size test comes first: it keeps the suffix pointer inside the string, and a bare ".dll"
    // is returned unchanged.
    if (name.size() <= kSuffix || strcasecmp(name.c_str() + name.size() - kSuffix, ".dll") != 0)
        return {name};
    std::string stem = name.substr(0, name.size() - kSuffix);
    size_t slash = stem.find_last_of("/\\");
    // "bin\foo.dll" becomes "bin/libfoo.so".
    if (slash != std::string::npos) {
        // A path names one place only.
        return {stem.substr(0, slash) + "/lib" + stem.substr(slash + 1) + ".so"};
    }
    std::string file = "lib" + stem + ".so";
    std::vector<std::string> candidates;
    if (!exeFolder.empty())
        candidates.push_back(exeFolder + "/" + file);
    candidates.push_back(file);
    return candidates;
}

std::string ExecutableFolder() {
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    // readlink writes no terminating null, so the length bounds the copy.
    std::string exe(path, static_cast<size_t>(length));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string{} : exe.substr(0, slash);
}

}  // namespace sw
