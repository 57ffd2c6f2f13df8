// Typed reads of configuration values that name the JSON path of what is wrong: each throws
// ConfigError(path, message) when the value does not fit.
#pragma once

#include "sim/config/ConfigError.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sim::json_fields {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& path, const std::string& message);
// The JSON pointer of a member or an element of `path`.
std::string Child(const std::string& path, std::string_view key);
std::string Child(const std::string& path, size_t index);
std::string Hex(uint32_t value);
const char* TypeName(const json& value);

// An object whose keys are all in `keys`.
void RequireObject(const json& value, const std::string& path, std::initializer_list<const char*> keys);
void RequireArray(const json& value, const std::string& path);
const json& Required(const json& object, const std::string& path, const char* key);

// Integers are JSON integers or strings holding one in any C base.
int64_t Integer(const json& value, const std::string& path);
uint32_t U32(const json& value, const std::string& path, uint32_t min = 0);
// Signed 32-bit, also written as its unsigned bit pattern ("0xFFFFFFF7" is -9).
int32_t I32(const json& value, const std::string& path);
bool Bool(const json& value, const std::string& path);
std::string String(const json& value, const std::string& path);
std::vector<uint32_t> U32List(const json& value, const std::string& path);
// A list whose every value is one of `allowed`.
std::vector<uint32_t> OneOf(const json& value, const std::string& path,
                            std::initializer_list<uint32_t> allowed);

// Calls `read(value, path)` when `key` is present.
template <typename Read>
void Optional(const json& object, const std::string& path, const char* key, Read read) {
    if (auto it = object.find(key); it != object.end()) {
        read(*it, Child(path, key));
    }
}

}  // namespace sim::json_fields
