/*
 * Reads in binary mode in 4096-byte pieces, so line endings and zero bytes arrive unchanged;
 * `text` is emptied first and may hold a partial read after an error.
 */
#include "TextFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace sim {

int ReadTextFile(const std::string& path, std::string& text) {
    text.clear();
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        return errno;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, n);
    }
    return std::ferror(file.get()) ? (errno != 0 ? errno : EIO) : 0;
}

}  // namespace sim
