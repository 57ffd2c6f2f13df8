/*
 * Builds a Config from JSON text in one pass, stopping at the first error. Each entry starts as
 * its default and is then overwritten key by key, while the JSON path is carried down through the
 * calls so that an error can name its place. The sections are read in a fixed order because later
 * ones depend on earlier ones: displays need the number of GPUs, the default vendors need the
 * displays, and events need the number of displays.
 */
#include "sim/config/ConfigParser.h"

#include "sim/config/DefaultConfig.h"
#include "sim/config/EdidGenerator.h"
#include "sim/config/HexBytes.h"
#include "sim/config/JsonFields.h"
#include "sim/config/JsonText.h"
#include "sim/os/TextFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace sim {
namespace {

using nlohmann::json;
using namespace json_fields;

// A number (0xC000) or the usual "12_0" spelling.
uint32_t FeatureLevel(const json& value, const std::string& path) {
    // The accepted levels; a well-formed number or spelling that is not listed here is still
    // refused. A new level has to be added to this table.
    static constexpr uint32_t kLevels[] = {0x9100, 0x9200, 0x9300, 0xA000, 0xA100,
                                           0xB000, 0xB100, 0xC000, 0xC100, 0xC200};
    uint32_t level = 0;
    unsigned major = 0, minor = 0;
    char tail = 0;
    // The trailing %c catches leftovers: "12_0" converts two fields, but "12_0x" converts three
    // and is not taken as this spelling. A string such as "0xC000" stops at the x after one field
    // and goes on to U32.
    if (value.is_string() &&
        std::sscanf(value.get<std::string>().c_str(), "%u_%u%c", &major, &minor, &tail) == 2) {
        // Major goes in the top hex digit and minor in the next: "12_0" gives 0xC000 and "11_1"
        // gives 0xB100.
        level = major << 12 | minor << 8;
    } else {
        level = U32(value, path);
    }
    if (std::find(std::begin(kLevels), std::end(kLevels), level) == std::end(kLevels)) {
        Fail(path, "unknown feature level " + Hex(level));
    }
    return level;
}

// The index matters for the default LUID: GPU 1 starts with low part 0x5A3B0001, which keeps
// default GPUs distinct. A `luid` that gives only `high` keeps that low part, and a given `low`
// replaces it without adding the index.
GpuConfig ParseGpu(const json& value, const std::string& path, size_t index) {
    RequireObject(value, path, {"name", "luid", "featureLevel"});
    GpuConfig gpu = DefaultGpu(index);
    Optional(value, path, "name", [&](const json& v, const std::string& p) { gpu.name = String(v, p); });
    Optional(value, path, "luid", [&](const json& v, const std::string& p) {
        RequireObject(v, p, {"low", "high"});
        Optional(v, p, "low", [&](const json& w, const std::string& q) { gpu.luidLow = U32(w, q); });
        Optional(v, p, "high", [&](const json& w, const std::string& q) { gpu.luidHigh = I32(w, q); });
    });
    Optional(value, path, "featureLevel",
             [&](const json& v, const std::string& p) { gpu.featureLevel = FeatureLevel(v, p); });
    return gpu;
}

// A mode that leaves keys out takes them from ModeConfig's own initial values, not from the entry
// of DefaultModes at the same position, so {"width": 1440} means 1440 x 1200 at 90 Hz.
ModeConfig ParseMode(const json& value, const std::string& path) {
    RequireObject(value, path, {"width", "height", "refresh", "format", "scanline", "scaling"});
    ModeConfig mode;
    Optional(value, path, "width", [&](const json& v, const std::string& p) { mode.width = U32(v, p, 1); });
    Optional(value, path, "height", [&](const json& v, const std::string& p) { mode.height = U32(v, p, 1); });
    Optional(value, path, "refresh", [&](const json& v, const std::string& p) {
        // The array form expresses rates that are not whole: [60000, 1001] is about 59.94 Hz,
        // while a plain 90 is stored as 90/1.
        if (!v.is_array()) {  // a bare rate in hertz
            mode.refreshNumerator = U32(v, p, 1);
            mode.refreshDenominator = 1;
            return;
        }
        if (v.size() != 2) {
            Fail(p, "expected [numerator, denominator]");
        }
        // The child paths let an error point to the bad half of the pair.
        mode.refreshNumerator = U32(v[0], Child(p, 0), 1);
        mode.refreshDenominator = U32(v[1], Child(p, 1), 1);
    });
    Optional(value, path, "format", [&](const json& v, const std::string& p) { mode.format = U32(v, p); });
    Optional(value, path, "scanline",
             [&](const json& v, const std::string& p) { mode.scanline = U32(v, p); });
    Optional(value, path, "scaling", [&](const json& v, const std::string& p) { mode.scaling = U32(v, p); });
    return mode;
}

// `index` selects the default display id and `gpuCount` bounds the GPU reference. The EDID comes
// last because a generated one is made from the final modes and display id.
DisplayConfig ParseDisplay(const json& value, const std::string& path, size_t index, size_t gpuCount) {
    RequireObject(value, path,
                  {"displayId", "gpu", "vendorId", "connected", "edid", "edidSize", "modes",
                   "modeInfoVersions", "frameNotify", "dsc", "presentEvent", "vsyncEvent"});
    DisplayConfig display = DefaultDisplay(index);
    Optional(value, path, "displayId",
             [&](const json& v, const std::string& p) { display.displayId = U32(v, p); });
    Optional(value, path, "gpu", [&](const json& v, const std::string& p) {
        display.gpu = U32(v, p);
        // Checked here as well as below so that a wrong index the file gives is reported at its
        // own key.
        if (display.gpu >= gpuCount) {
            Fail(p, "GPU index " + std::to_string(display.gpu) + " out of range (" +
                        std::to_string(gpuCount) + " GPUs)");
        }
    });
    // Catches the default index 0 when there are no GPUs at all: 0 >= 0 fails, although the
    // display never mentioned a GPU.
    if (display.gpu >= gpuCount) {
        Fail(path, "no GPU for this display (gpus is empty)");
    }
    Optional(value, path, "vendorId",
             [&](const json& v, const std::string& p) { display.vendorId = U32(v, p); });
    Optional(value, path, "connected",
             [&](const json& v, const std::string& p) { display.connected = Bool(v, p); });
    Optional(value, path, "modes", [&](const json& v, const std::string& p) {
        RequireArray(v, p);
        // The display already holds the default modes, so without this the given ones would be
        // appended to them. An empty array leaves the display with no modes.
        display.modes.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            display.modes.push_back(ParseMode(v[i], Child(p, i)));
        }
    });
    Optional(value, path, "modeInfoVersions", [&](const json& v, const std::string& p) {
        display.modeInfoVersions = OneOf(v, p, {1, 2});
    });
    Optional(value, path, "frameNotify",
             [&](const json& v, const std::string& p) { display.frameNotify = Bool(v, p); });
    Optional(value, path, "presentEvent",
             [&](const json& v, const std::string& p) { display.presentEvent = Bool(v, p); });
    Optional(value, path, "vsyncEvent",
             [&](const json& v, const std::string& p) { display.vsyncEvent = Bool(v, p); });
    Optional(value, path, "dsc", [&](const json& v, const std::string& p) {
        RequireObject(v, p, {"versions", "sliceCounts"});
        Optional(v, p, "versions", [&](const json& w, const std::string& q) {
            display.dsc.versions = OneOf(w, q, {0x11, 0x12});
        });
        Optional(v, p, "sliceCounts", [&](const json& w, const std::string& q) {
            display.dsc.sliceCounts = OneOf(w, q, {1, 2, 4, 8});
        });
    });

    // The size applies only to a generated EDID, so giving both would leave one of them without
    // effect.
    if (value.contains("edid") && value.contains("edidSize")) {
        Fail(Child(path, "edidSize"), "give either edid or edidSize, not both");
    }
    // A given EDID is taken as it is and returns early, so neither the size rule nor the timing
    // check below applies to it. The contains() test also has to come first because operator[] on
    // a const object requires the key to exist.
    if (value.contains("edid")) {
        std::string p = Child(path, "edid");
        if (auto problem = ParseHexBytes(String(value["edid"], p), display.edid)) {
            Fail(p, *problem);
        }
        if (display.edid.empty()) {
            Fail(p, "empty EDID");
        }
        return display;
    }
    size_t size = kDefaultEdidSize;
    std::string sizePath = Child(path, "edidSize");
    Optional(value, path, "edidSize", [&](const json& v, const std::string& p) {
        size = U32(v, p, 1);
        // An EDID is made of whole 128-byte blocks: 256 is two blocks, while 200 leaves a
        // remainder of 72 and is refused.
        if (size % kEdidBlockSize != 0 || size > kEdidMaxSize) {
            Fail(p,
                 "a generated EDID's size must be a multiple of 128 up to " + std::to_string(kEdidMaxSize));
        }
    });
    // The first mode becomes the preferred timing. A display without modes still gets an EDID,
    // built from ModeConfig's initial values.
    ModeConfig preferred = display.modes.empty() ? ModeConfig{} : display.modes.front();
    // Not every mode can be expressed as an EDID timing, so this is asked before generating. The
    // error points to the first mode, or to `edidSize` when there is no mode to blame.
    if (auto problem = EdidTimingProblem(preferred)) {
        Fail(display.modes.empty() ? sizePath : Child(Child(path, "modes"), size_t(0)), *problem);
    }
    display.edid = GenerateEdid(size, preferred, display.displayId);
    return display;
}

// Leaves `enabledVendors` empty when the key is absent; ParseConfig fills it in afterwards, since
// the default depends on the displays.
DirectModeConfig ParseDirectMode(const json& value, const std::string& path) {
    RequireObject(value, path, {"enabledVendors", "rebootRequired"});
    DirectModeConfig directMode;
    Optional(value, path, "enabledVendors",
             [&](const json& v, const std::string& p) { directMode.enabledVendors = U32List(v, p); });
    Optional(value, path, "rebootRequired",
             [&](const json& v, const std::string& p) { directMode.rebootRequired = Bool(v, p); });
    return directMode;
}

// Only `op` is required. Without `status` the fault answers -1, and without `call` the optional
// stays empty, which stands for every call.
FaultConfig ParseFault(const json& value, const std::string& path) {
    RequireObject(value, path, {"op", "status", "call"});
    FaultConfig fault;
    std::string opPath = Child(path, "op");
    std::string name = String(Required(value, path, "op"), opPath);
    auto op = OpFromName(name);
    if (!op) {
        Fail(opPath, "unknown operation \"" + Excerpt(name) + "\"");
    }
    fault.op = *op;
    Optional(value, path, "status", [&](const json& v, const std::string& p) { fault.status = I32(v, p); });
    Optional(value, path, "call", [&](const json& v, const std::string& p) { fault.call = U32(v, p, 1); });
    return fault;
}

// Needs the final number of displays, so it may run only after they have all been parsed.
EventConfig ParseEvent(const json& value, const std::string& path, size_t displayCount) {
    RequireObject(value, path, {"type", "display", "value", "afterMs", "afterPresents"});
    EventConfig event;
    std::string typePath = Child(path, "type");
    std::string type = String(Required(value, path, "type"), typePath);
    // Matching goes through EventKindName, so the spellings live in one place. A new kind must be
    // added both there and to this list, or files that use it are refused as unknown.
    static constexpr EventKind kKinds[] = {EventKind::Unplug, EventKind::Plug, EventKind::HdcpLinkFailed,
                                           EventKind::HdcpStatus, EventKind::DeviceRemoved};
    auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                             [&](EventKind k) { return type == EventKindName(k); });
    if (kind == std::end(kKinds)) {
        Fail(typePath, "unknown event type \"" + Excerpt(type) + "\"");
    }
    event.kind = *kind;
    Optional(value, path, "display", [&](const json& v, const std::string& p) { event.display = U32(v, p); });
    // Tested outside the callback so that the default index 0 is checked too. In a world without
    // displays this refuses every event, even one that names no display.
    if (event.display >= displayCount) {
        Fail(Child(path, "display"), "display index " + std::to_string(event.display) + " out of range (" +
                                         std::to_string(displayCount) + " displays)");
    }
    Optional(value, path, "value", [&](const json& v, const std::string& p) { event.value = I32(v, p); });
    Optional(value, path, "afterMs", [&](const json& v, const std::string& p) { event.afterMs = U32(v, p); });
    Optional(value, path, "afterPresents",
             [&](const json& v, const std::string& p) { event.afterPresents = U32(v, p); });
    if (event.afterMs && event.afterPresents) {
        Fail(Child(path, "afterPresents"), "give either afterMs or afterPresents, not both");
    }
    // Together with the check above, this leaves exactly one of the two triggers set in each
    // event. An event with neither becomes afterMs 0.
    if (!event.afterPresents && !event.afterMs) {
        event.afterMs = 0;
    }
    return event;
}

}  // namespace

// Throws ConfigError for content it rejects. An empty object {} is valid and gives one default
// GPU, one default display with a generated EDID, and direct mode enabled for that display's
// vendor.
Config ParseConfig(std::string_view text) {
    json root;
    if (auto error = ParseJsonText(text, root)) {
        Fail("byte " + std::to_string(error->byte), "JSON parse error: " + error->message);
    }
    const std::string top;
    // Comes before RequireObject so that the error can name the place as "top level".
    if (!root.is_object()) {
        Fail("top level", std::string("expected an object, found ") + TypeName(root));
    }
    RequireObject(root, top, {"gpus", "displays", "directMode", "faults", "events"});

    Config config;
    // Stands for an absent `gpus` key. A given array replaces it, so "gpus": [] really means none;
    // `displays` must then be [] as well, because even the default display needs a GPU.
    config.gpus.push_back(DefaultGpu(0));
    Optional(root, top, "gpus", [&](const json& v, const std::string& p) {
        RequireArray(v, p);
        config.gpus.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            config.gpus.push_back(ParseGpu(v[i], Child(p, i), i));
        }
    });

    // Display ids must be unique, so each display is compared with those already accepted.
    // Defaults can collide too: if display 0 is given 0x80061002 and display 1 gives no id,
    // display 1 gets 0x80061001 + 1, the same value. The error then points to the whole entry, as
    // there is no `displayId` key to name.
    auto parseDisplay = [&](const json& v, const std::string& p, size_t i) {
        DisplayConfig display = ParseDisplay(v, p, i, config.gpus.size());
        for (const DisplayConfig& other : config.displays) {
            if (other.displayId == display.displayId) {
                Fail(v.contains("displayId") ? Child(p, "displayId") : p,
                     "duplicate display id " + Hex(display.displayId));
            }
        }
        config.displays.push_back(std::move(display));
    };
    if (auto it = root.find("displays"); it != root.end()) {
        std::string p = Child(top, "displays");
        RequireArray(*it, p);
        for (size_t i = 0; i < it->size(); ++i) {
            parseDisplay((*it)[i], Child(p, i), i);
        }
    } else {
        // An empty object goes through the same parser, so the implied display gets its defaults,
        // GPU check and EDID like a listed one.
        parseDisplay(json::object(), "/displays/0", 0);
    }

    // Tells "enabledVendors": [] (direct mode on for nobody) from an absent key (on for every
    // display's vendor); both leave the vector empty.
    bool vendorsGiven = false;
    Optional(root, top, "directMode", [&](const json& v, const std::string& p) {
        config.directMode = ParseDirectMode(v, p);
        vendorsGiven = v.contains("enabledVendors");
    });
    if (!vendorsGiven) {
        // Each vendor is added once, in display order, and disconnected displays count too:
        // vendors A, B, A give A, B.
        for (const DisplayConfig& display : config.displays) {
            auto& vendors = config.directMode.enabledVendors;
            if (std::find(vendors.begin(), vendors.end(), display.vendorId) == vendors.end()) {
                vendors.push_back(display.vendorId);
            }
        }
    }
    Optional(root, top, "faults", [&](const json& v, const std::string& p) {
        RequireArray(v, p);
        for (size_t i = 0; i < v.size(); ++i) {
            config.faults.push_back(ParseFault(v[i], Child(p, i)));
        }
    });
    // Display indexes are checked against the list as it stands now, including the implied default
    // display.
    Optional(root, top, "events", [&](const json& v, const std::string& p) {
        RequireArray(v, p);
        for (size_t i = 0; i < v.size(); ++i) {
            config.events.push_back(ParseEvent(v[i], Child(p, i), config.displays.size()));
        }
    });
    return config;
}

// The size limit is passed to the read itself, ahead of any parsing. A read failure has no place
// inside the file, so its place is left empty; errors in the content come from ParseConfig with
// theirs.
Config LoadConfigFile(const std::string& path) {
    std::string text;
    if (auto problem = ReadTextFile(path, kMaxConfigBytes, text)) {
        Fail("", "cannot read: " + problem->message);
    }
    return ParseConfig(text);
}

}  // namespace sim
