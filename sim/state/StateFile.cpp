/*
 * Loads and saves the vendor list as a JSON object with an enabledVendors array. Update is the
 * read-change-write path: under a lock it loads the current list, applies the caller's change and
 * saves the result through a temporary file. Load and Parse report unusable content by throwing
 * runtime_error, while Update and Save return failures as text. An empty path means no storage:
 * Load finds nothing, and Update changes the list in memory.
 */
#include "sim/state/StateFile.h"

#include "sim/config/CInteger.h"
#include "sim/config/JsonText.h"
#include "sim/state/StateFileLock.h"
#include "sim/os/ProcessId.h"
#include "sim/os/TextFile.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace sim {
namespace {

uint32_t Vendor(const nlohmann::json& value) {
    std::optional<int64_t> number;
    // Other JSON types, including a number such as 1.0, leave number empty and are refused below.
    if (value.is_number_integer()) {
        number = value.get<int64_t>();
    } else if (value.is_string()) {
        number = ParseCInteger(value.get<std::string>());
    }
    // The range is checked in 64 bits before narrowing, so 4294967296 is refused instead of
    // wrapping to 0.
    if (!number || *number < 0 || *number > int64_t(UINT32_MAX)) {
        throw std::runtime_error("enabledVendors holds " + Excerpt(value.dump()));
    }
    return uint32_t(*number);
}

std::optional<std::string> CreateParentFolders(const std::string& file) {
    namespace fs = std::filesystem;
    fs::path path(file);
    std::error_code error;
    // A bare name such as state.json has no parent to create; folders that already exist are not
    // an error.
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), error);
        if (error) {
            return path.parent_path().string() + ": " + error.message();
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint32_t>> StateFile::Load() const {
    if (m_path.empty()) {
        return std::nullopt;
    }
    std::string text;
    if (auto problem = ReadTextFile(m_path, kMaxBytes, text)) {
        // A missing file is the normal first run, so it gives no list instead of an exception.
        if (problem->missing) {
            return std::nullopt;
        }
        throw std::runtime_error(problem->message);
    }
    return Parse(text);
}

std::vector<uint32_t> StateFile::Parse(std::string_view text) {
    nlohmann::json root;
    if (auto error = ParseJsonText(text, root)) {
        throw std::runtime_error("not JSON: byte " + std::to_string(error->byte) + ": " + error->message);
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

std::optional<std::string> StateFile::Update(const std::vector<uint32_t>& fallback,
                                             const std::function<void(std::vector<uint32_t>&)>& change,
                                             std::vector<uint32_t>& saved) const {
    saved = fallback;
    if (m_path.empty()) {
        change(saved);
        return std::nullopt;
    }
    if (auto problem = CreateParentFolders(m_path)) {
        return problem;
    }
    // The lock object lives until Save has returned, so load, change and write form one step for
    // processes taking the same lock.
    StateFileLock lock(m_path);
    if (lock.error()) {
        return lock.error();
    }
    // What another process saved since this one started counts; an unusable file was reported
    // when the driver started and is replaced.
    try {
        // Load throws before the assignment, so after an unusable or missing file saved still
        // holds the fallback.
        if (auto stored = Load()) {
            saved = std::move(*stored);
        }
    } catch (const std::runtime_error&) {
    }
    change(saved);
    // If this fails, saved already contains the change; the caller must discard it, as
    // DirectModeSetting::Set does.
    return Save(saved);
}

std::optional<std::string> StateFile::Save(const std::vector<uint32_t>& vendors) const {
    if (m_path.empty()) {
        return std::nullopt;
    }
    // The object is built afresh, so other keys in the old file are not carried over.
    nlohmann::json root;
    root["enabledVendors"] = nlohmann::json::array();
    for (uint32_t vendor : vendors) {
        char text[16];
        // Vendors are stored as hex strings, 255 as "0xff", which Vendor reads back through
        // ParseCInteger. The longest, "0xffffffff", fits the buffer.
        std::snprintf(text, sizeof text, "0x%x", vendor);
        root["enabledVendors"].push_back(text);
    }
    std::string text = root.dump(2) + "\n";

    namespace fs = std::filesystem;
    fs::path path(m_path);
    std::error_code error;
    if (auto problem = CreateParentFolders(m_path)) {
        return problem;
    }
    // A reader never sees a half-written file: the new one replaces the old in one rename.
    fs::path temporary = path;
    // The process id keeps two processes from writing the same temporary file, and staying in the
    // target's folder lets the rename replace it directly.
    temporary += ".tmp." + std::to_string(ProcessId());
    FILE* file = std::fopen(temporary.string().c_str(), "wb");
    if (!file) {
        return temporary.string() + ": " + std::strerror(errno);
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the condition so the file is closed even after a short write; it also
    // flushes, so a full disk may show up only here.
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
