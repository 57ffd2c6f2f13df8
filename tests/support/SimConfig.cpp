/*
 * Builds the JSON pieces of a simulated driver's configuration: a mode goes into a display,
 * displays go into a whole configuration, and a fault is an object of its own.
 */
#include "support/SimConfig.h"

#include "support/EdidFixtures.h"

namespace vrdtest {

json modeJson(uint32_t width, uint32_t height, uint32_t refreshNumerator, uint32_t refreshDenominator,
              uint32_t format, uint32_t scanline, uint32_t scaling) {
    // The refresh pair becomes an array, since its first element is a number and not a key: 90 and
    // 1 give [90,1].
    return json{
        {"width", width},   {"height", height},     {"refresh", {refreshNumerator, refreshDenominator}},
        {"format", format}, {"scanline", scanline}, {"scaling", scaling}};
}

json displayJson(uint32_t displayId, const std::vector<uint8_t>& edid) {
    // json::array keeps a list of one an array; plain braces around a single value may yield the
    // value itself.
    return json{{"displayId", displayId}, {"gpu", 0},
                {"vendorId", "0x5A3B"},   {"connected", true},
                {"edid", toHex(edid)},    {"modes", json::array({modeJson(2160, 1200, 90, 1, 21)})}};
}

json configJson(const json& displays, uint32_t luidLow, int32_t luidHigh) {
    return json{{"gpus", json::array({json{{"name", "ZV Test GPU"},
                                           {"luid", {{"low", luidLow}, {"high", luidHigh}}},
                                           {"featureLevel", "0xc000"}}})},
                {"displays", displays},
                {"directMode", {{"enabledVendors", json::array({"0x5A3B"})}}}};
}

json faultJson(const std::string& op, int32_t status, int call) {
    json fault{{"op", op}, {"status", status}};
    // A call of 0 or less leaves the key out.
    if (call > 0)
        fault["call"] = call;
    return fault;
}

}  // namespace vrdtest
