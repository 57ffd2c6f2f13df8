/*
 * Checks parsed JSON values and converts them to C++ types, throwing at the first one that does
 * not fit. Callers pass the path of the value down with it, and the list readers extend that path
 * by the element's index, so an error points at the exact element. The 32-bit readers share
 * Integer, which widens to 64 bits first and leaves the narrower range check to them.
 */
#include "sim/config/JsonFields.h"

#include "sim/config/CInteger.h"
#include "sim/config/JsonText.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace sim::json_fields {

[[noreturn]] void Fail(const std::string& path, const std::string& message) {
    throw ConfigError(path, message);
}

std::string Child(const std::string& path, std::string_view key) {
    std::string escaped;
    // One pass over the key keeps the '~' of an inserted escape from being escaped again: "a/b"
    // under "/x" becomes "/x/a~1b".
    for (char c : key) {
        if (c == '~') {
            escaped += "~0";
        } else if (c == '/') {
            escaped += "~1";
        } else {
            escaped += c;
        }
    }
    return path + "/" + escaped;
}

std::string Child(const std::string& path, size_t index) {
    return path + "/" + std::to_string(index);
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

const char* TypeName(const json& value) {
    // The library's type_name says "number" for integers and fractions alike, so integers are
    // named here.
    return value.is_number_integer() ? "integer" : value.type_name();
}

void RequireObject(const json& value, const std::string& path, std::initializer_list<const char*> keys) {
    if (!value.is_object()) {
        Fail(path, std::string("expected an object, found ") + TypeName(value));
    }
    for (const auto& item : value.items()) {
        if (std::none_of(keys.begin(), keys.end(), [&](const char* key) { return item.key() == key; })) {
            // The key is shortened before Child escapes it, so the cut cannot split an escape
            // sequence.
            Fail(Child(path, Excerpt(item.key())), "unknown key");
        }
    }
}

void RequireArray(const json& value, const std::string& path) {
    if (!value.is_array()) {
        Fail(path, std::string("expected an array, found ") + TypeName(value));
    }
}

int64_t Integer(const json& value, const std::string& path) {
    // Unsigned values must be tested first: is_number_integer is true for them too, and reading
    // one above the int64_t maximum as signed would turn it negative.
    if (value.is_number_unsigned()) {
        uint64_t v = value.get<uint64_t>();
        if (v > uint64_t(std::numeric_limits<int64_t>::max())) {
            Fail(path, "number out of range");
        }
        return int64_t(v);
    }
    if (value.is_number_integer()) {
        return value.get<int64_t>();
    }
    if (value.is_string()) {
        if (auto parsed = ParseCInteger(value.get<std::string>())) {
            return *parsed;
        }
        Fail(path, "\"" + Excerpt(value.get<std::string>()) + "\" is not an integer");
    }
    // Fractional numbers end here as well, so 1.0 is refused even though its value is whole.
    Fail(path, std::string("expected an integer, found ") + TypeName(value));
}

uint32_t U32(const json& value, const std::string& path, uint32_t min) {
    int64_t v = Integer(value, path);
    // The comparison is done in 64 bits, so a negative `v` is below any `min` and cannot wrap into
    // range.
    if (v < min || v > int64_t(std::numeric_limits<uint32_t>::max())) {
        Fail(path, std::to_string(v) + " out of range (" + std::to_string(min) + ".." +
                       std::to_string(std::numeric_limits<uint32_t>::max()) + ")");
    }
    return uint32_t(v);
}

int32_t I32(const json& value, const std::string& path) {
    int64_t v = Integer(value, path);
    // The upper limit is the unsigned maximum so that bit patterns pass: 4294967295 is accepted
    // and comes back as -1.
    if (v < std::numeric_limits<int32_t>::min() || v > int64_t(std::numeric_limits<uint32_t>::max())) {
        Fail(path, std::to_string(v) + " does not fit 32 bits");
    }
    return int32_t(uint32_t(v));
}

bool Bool(const json& value, const std::string& path) {
    if (!value.is_boolean()) {
        Fail(path, std::string("expected true or false, found ") + TypeName(value));
    }
    return value.get<bool>();
}

std::string String(const json& value, const std::string& path) {
    if (!value.is_string()) {
        Fail(path, std::string("expected a string, found ") + TypeName(value));
    }
    return value.get<std::string>();
}

std::vector<uint32_t> U32List(const json& value, const std::string& path) {
    RequireArray(value, path);
    std::vector<uint32_t> list;
    for (size_t i = 0; i < value.size(); ++i) {
        list.push_back(U32(value[i], Child(path, i)));
    }
    return list;
}

// The result refers into `object`, so it is valid only as long as that value lives unchanged.
const json& Required(const json& object, const std::string& path, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) {
        Fail(path, std::string("missing key \"") + key + "\"");
    }
    return *it;
}

std::vector<uint32_t> OneOf(const json& value, const std::string& path,
                            std::initializer_list<uint32_t> allowed) {
    // The whole list is converted before any value is compared, so in [7, "x"] the bad string is
    // reported even if 7 is not allowed. An empty list passes.
    std::vector<uint32_t> list = U32List(value, path);
    for (size_t i = 0; i < list.size(); ++i) {
        if (std::find(allowed.begin(), allowed.end(), list[i]) == allowed.end()) {
            Fail(Child(path, i), "unsupported value " + std::to_string(list[i]));
        }
    }
    return list;
}

}  // namespace sim::json_fields
