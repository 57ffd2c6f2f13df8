/*
 * Turns a vendor list into a small JSON document and back. Save writes each vendor as a hex
 * string, and Load passes each array element through Vendor, which also takes plain JSON numbers,
 * so hand-edited files load too. Load keeps two outcomes apart: no stored state gives nothing,
 * while a file that is there but unusable throws. Save reports failure through its return value
 * instead.
 */
#include "StateFile.h"

#include "CInteger.h"
#include "Port.h"
#include "TextFile.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace sim {
namespace {

// Both spellings end up as a signed 64-bit number, so one range check covers them: the string
// "0x5a3b" and the number 23099 give the same vendor, while -1 and 0x100000000 are refused. A
// string that is not entirely a number leaves `number` empty and fails the same way.
uint32_t Vendor(const nlohmann::json& value) {
    std::optional<int64_t> number;
    if (value.is_number_integer()) {
        number = value.get<int64_t>();
    } else if (value.is_string()) {
        number = ParseCInteger(value.get<std::string>());
    }
    if (!number || *number < 0 || *number > int64_t(UINT32_MAX)) {
        throw std::runtime_error("enabledVendors holds " + value.dump());
    }
    return uint32_t(*number);
}

}  // namespace

std::optional<std::vector<uint32_t>> StateFile::Load() const {
    if (m_path.empty()) {
        return std::nullopt;
    }
    std::string text;
    // A missing file is the normal first run and must not be confused with a failure. Any other
    // error throws, so the caller cannot mistake an unreadable setting for an absent one.
    if (int error = ReadTextFile(m_path, text)) {
        if (error == ENOENT) {
            return std::nullopt;
        }
        throw std::runtime_error(std::strerror(error));
    }
    // The last argument turns off the parser's exceptions; bad syntax comes back as a discarded
    // value instead.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        throw std::runtime_error("not JSON");
    }
    auto vendors = root.is_object() ? root.find("enabledVendors") : root.end();
    if (!root.is_object() || vendors == root.end() || !vendors->is_array()) {
        throw std::runtime_error("no enabledVendors array");
    }
    std::vector<uint32_t> result;
    for (const auto& value : *vendors) {
        result.push_back(Vendor(value));
    }
    return result;
}

std::optional<std::string> StateFile::Save(const std::vector<uint32_t>& vendors) const {
    if (m_path.empty()) {
        return std::nullopt;
    }
    nlohmann::json root;
    root["enabledVendors"] = nlohmann::json::array();
    for (uint32_t vendor : vendors) {
        // The longest text, "0xffffffff", takes 11 bytes with its terminator, so it fits.
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", vendor);
        root["enabledVendors"].push_back(text);
    }
    std::string text = root.dump(2) + "\n";

    namespace fs = std::filesystem;
    fs::path path(m_path);
    std::error_code error;
    // A bare file name has no parent, and creating an empty path would be an error.
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), error);
        if (error) {
            return path.parent_path().string() + ": " + error.message();
        }
    }
    // A reader never sees a half-written file: the new one replaces the old in one rename.
    fs::path temporary = path;
    // The process id keeps two processes that save at once from writing into the same temporary
    // file. It sits beside the target, so the rename stays within one folder.
    temporary += ".tmp." + std::to_string(PortProcessId());
    FILE* file = std::fopen(temporary.string().c_str(), "wb");
    if (!file) {
        return temporary.string() + ": " + std::strerror(errno);
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes the buffered bytes, so a full disk may show up only here. fclose stands
    // first in the condition so that the file is closed even after a short write.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        fs::remove(temporary, error);
        return temporary.string() + ": write failed";
    }
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        return m_path + ": " + error.message();
    }
    return std::nullopt;
}

}  // namespace sim
