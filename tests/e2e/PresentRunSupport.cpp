/*
 * Runs the tool against the simulated driver and turns what it leaves behind into values that
 * tests can compare. A configuration from sceneConfig goes into the simulator's files, the tool is
 * started in their folder, and the trace that grows there is polled to decide when keys may be
 * typed. The expected console text repeats the numbers of that configuration, so the two must
 * change together. BMP files are handled byte by byte, without an image library.
 */
#include "e2e/PresentRunSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/EdidFixtures.h"
#include "support/SimConfig.h"

namespace scenetest {

namespace {

// Each byte goes through uint8_t first, because a signed char of 0x80 or more would otherwise
// extend its sign over the higher bytes. The bytes 20 03 00 00 give 0x320 = 800. The caller makes
// sure that four bytes are there.
uint32_t le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Lowest byte first: 24 in two bytes becomes 18 00. At most four bytes, since a wider shift of a
// 32-bit value is undefined.
void putLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

// Format, refresh rate, scanline and scaling are fixed to what sceneConfig gives its only mode.
std::string modeBlock(const std::string& heading, uint32_t width, uint32_t height) {
    return heading + "\n    mode: [0]\n" + "        width:       " + std::to_string(width) + "\n" +
           "        height:      " + std::to_string(height) + "\n" + "        format:      21\n" +
           "        refreshrate: 90 1\n" + "        scanline:    1\n" + "        scaling:     0\n\n";
}

// The child inherits the working folder; tests run one at a time, so changing it around the start is
// safe.
class WorkingFolder {
  public:
    explicit WorkingFolder(const std::filesystem::path& folder)
        : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_previous); }

  private:
    // Set in the initialiser list, before the constructor's body changes the folder.
    std::filesystem::path m_previous;
};

}  // namespace

json sceneConfig(uint32_t width, uint32_t height, bool directModeOn) {
    json display = vrdtest::displayJson(0x7001, vrdtest::loadEdidFixture("valve-index-256"));
    display["modes"] = json::array({vrdtest::modeJson(width, height, 90, 1, 21, 1, 0)});
    json config = vrdtest::configJson(json::array({display}));
    // Direct mode counts as off when no vendor is listed as enabled; the display itself stays
    // connected.
    if (!directModeOn)
        config["directMode"]["enabledVendors"] = json::array();
    return config;
}

// The mode appears twice, first as selected and then as in use after the DSC lines. An empty
// heading leaves just the blank line in front of the first block.
std::string setUpLines(const std::string& banner, uint32_t width, uint32_t height) {
    return banner + kVendorLine +
           "  Using the following display and mode:\n"
           "\n    display: [0]\n"
           "        displayId: 0x7001 \n" +
           modeBlock("", width, height) +
           "\n    DSC: Enabled\n"
           "        Version:     17\n"
           "        Slice count: 4\n"
           "        Output BPP:  128\n" +
           modeBlock("  Actual mode currently used:\n", width, height);
}

std::vector<std::string> scanoutCrcs(const std::vector<json>& entries) {
    std::vector<std::string> crcs;
    for (const json& entry : entries) {
        if (!entry.contains("scanout"))
            continue;
        // A frame that latches after the teardown destroyed its surface has no pixels to sum.
        const json& crc = entry["scanout"]["crc32"];
        if (crc.is_string())
            crcs.push_back(crc.get<std::string>());
    }
    return crcs;
}

// Searches the text instead of parsing it, so a last line that the tool is still writing cannot
// throw. Frames without pixels count too, so this can exceed the size of scanoutCrcs.
size_t scanoutCount(const vrdtest::SimFiles& sim) {
    size_t shown = 0;
    for (const std::string& line : vrdtest::readLines(sim.trace)) {
        shown += line.find("\"scanout\"") != std::string::npos ? 1 : 0;
    }
    return shown;
}

namespace {

// Tests the condition at least once and then about every 10 ms for up to 10 seconds. The steady
// clock keeps changes of the system time out of the limit.
bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace

bool waitForScanouts(const vrdtest::SimFiles& sim, size_t count) {
    return waitFor([&] { return scanoutCount(sim) >= count; });
}

bool waitForOperation(const vrdtest::SimFiles& sim, const std::string& op, size_t count) {
    // The closing quote keeps "dmEnable" from matching longer names. The pattern relies on the
    // trace having no space after the colon.
    const std::string field = "\"op\":\"" + op + "\"";
    return waitFor([&] {
        size_t calls = 0;
        for (const std::string& line : vrdtest::readLines(sim.trace)) {
            calls += line.find(field) != std::string::npos ? 1 : 0;
        }
        return calls >= count;
    });
}

Bitmap readDump(const std::string& path) {
    const std::string bytes = vrdtest::readFile(path);
    Bitmap bitmap;
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0)
        return bitmap;
    const uint32_t width = le32(bytes, 18);
    // A top-down BMP stores its height negated: 400 is held as 0xFFFFFE70. A positive height turns
    // into a huge number here and fails the size check below.
    const auto height = uint32_t(-int32_t(le32(bytes, 22)));
    if (bytes.size() != 54 + size_t(width) * height * 4)
        return bitmap;
    bitmap.width = width;
    bitmap.height = height;
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const size_t at = 54 + i * 4;
        bitmap.pixels.push_back({uint8_t(bytes[at + 2]), uint8_t(bytes[at + 1]), uint8_t(bytes[at])});
    }
    return bitmap;
}

void writeBmp(const std::string& path, uint32_t width, uint32_t height,
              const std::function<Rgb8(uint32_t x, uint32_t y)>& pixel) {
    // Rows are padded to a multiple of 4 bytes: a width of 2 needs 6 bytes and takes (6 + 3) & ~3
    // = 8.
    const uint32_t rowSize = (width * 3 + 3) & ~3u;
    std::string file = "BM";
    putLe(file, 54 + rowSize * height, 4);
    putLe(file, 0, 4);
    putLe(file, 54, 4);
    putLe(file, 40, 4);
    putLe(file, width, 4);
    putLe(file, height, 4);
    putLe(file, 1, 2);
    putLe(file, 24, 2);
    for (int i = 0; i < 6; ++i) putLe(file, 0, 4);
    for (uint32_t row = 0; row < height; ++row) {
        // The bottom row comes first in the file: with a height of 2, row 0 asks for y = 1.
        const uint32_t y = height - 1 - row;
        std::string line;
        for (uint32_t x = 0; x < width; ++x) {
            const Rgb8 c = pixel(x, y);
            line += {char(c[2]), char(c[1]), char(c[0])};
        }
        line.resize(rowSize, '\0');
        file += line;
    }
    vrdtest::writeFile(path, file);
}

std::unique_ptr<vrdtest::InteractiveProcess> startInFolder(const vrdtest::SimFiles& sim,
                                                           const std::vector<std::string>& args) {
    // The guard needs a name to live until the process has been constructed; an unnamed temporary
    // would restore the old folder at once.
    const WorkingFolder folder(sim.dir.path());
    return std::make_unique<vrdtest::InteractiveProcess>(vrdtest::toolPath(), args, sim.env());
}

vrdtest::ProcessResult runInFolder(const vrdtest::SimFiles& sim, const std::vector<std::string>& args,
                                   const std::vector<KeyStep>& steps) {
    const std::unique_ptr<vrdtest::InteractiveProcess> tool = startInFolder(sim, args);
    for (const KeyStep& step : steps) {
        // A time-out is recorded but the keys are still sent, so that the tool can quit and
        // finish() can collect its output.
        EXPECT_TRUE(waitForScanouts(sim, step.frames)) << step.frames << " frames did not reach the display";
        tool->send(step.keys);
    }
    return tool->finish();
}

}  // namespace scenetest
