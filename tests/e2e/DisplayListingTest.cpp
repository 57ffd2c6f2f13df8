// -enum_disp: identifiers, adapter LUIDs and raw EDIDs of the direct-mode displays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>

#include "support/EdidFixtures.h"
#include "support/SimConfig.h"
#include "support/TestSupport.h"

using namespace vrdtest;

namespace {

const std::string kHeader =
    ">>DerudiZivu Display Enumeration<<\n"
    "  Using default vendorId: 0x5a3b\n";

// The listing of an EDID: each 128-byte block starts with a line of 18 blanks, then 16 bytes a line.
std::string edidListing(const std::vector<uint8_t>& edid) {
    // Line ends are put in front of lines, not after them, so the heading needs none of its own
    // and the last one is added on return. For 128 bytes this gives the heading, one line of 18
    // blanks and eight byte lines; 384 bytes repeat the blank line and its eight byte lines three
    // times.
    const std::string indent(18, ' ');
    std::string text = "        raw EDID:";
    for (size_t block = 0; block < edid.size(); block += 128) {
        text += "\n" + indent;
        for (size_t line = block; line < std::min(block + 128, edid.size()); line += 16) {
            text += "\n" + indent;
            // Both inner bounds are cut to the EDID's size, so a length that is no multiple of 16
            // or 128 gives a short last line instead of a read past the end.
            for (size_t k = line; k < std::min(line + 16, edid.size()); ++k) {
                // Room for a blank, two hex digits and the terminator; a uint8_t never needs a
                // third digit.
                char hex[4];
                snprintf(hex, sizeof(hex), " %02x", edid[k]);
                text += hex;
            }
        }
    }
    return text + "\n";
}

// The blank before the last line end is part of the tool's output and must stay. The leading line
// end leaves an empty line before the display when the previous text ended its line.
std::string displayLines(int index, const std::string& displayId) {
    return "\n    display: [" + std::to_string(index) + "]\n        displayId: " + displayId + " \n";
}

ProcessResult enumDisplays(const SimFiles& sim) {
    return runProcess(toolPath(), {"-enum_disp"}, sim.env());
}

// Four displays at most; an EDID over 512 bytes and a failed adapter lookup each leave only the
// display's identifier; the failure line without a line end runs into the next one.
TEST(DisplayListing, FiveDisplaysWithOversizedEdidAndFailingAdapter) {
    const auto edid128 = loadEdidFixture("picovr-128");
    const auto edid256 = loadEdidFixture("htc-vive-256");
    const auto edid384 = loadEdidFixture("hp-reverb-g2-384");
    // 384 bytes plus the first 216 of another EDID make 600, which is past the 512-byte limit. The
    // content past the join does not matter, because this EDID is never listed.
    std::vector<uint8_t> edid600(edid384);
    edid600.insert(edid600.end(), edid256.begin(), edid256.begin() + (600 - 384));
    const json displays =
        json::array({displayJson(0x1001, edid128), displayJson(0x1002, edid256), displayJson(0x1003, edid384),
                     displayJson(0x1004, edid600), displayJson(0x1005, edid128)});
    json config = configJson(displays);
    // The last argument picks the call that fails, here the second adapter lookup, which belongs
    // to display 0x1002. The lookups for the other displays succeed.
    config["faults"] = json::array({faultJson("zvGetGpuAdapter", -5, 2)});
    SimFiles sim;
    sim.setConfig(config.dump());

    const ProcessResult result = enumDisplays(sim);
    const std::string luid = "        adapter LUID: { 0x0, 0x5a }\n";
    // Displays 0 and 2 are listed in full, 1 and 3 stop after their identifier, and the fifth,
    // 0x1005, does not appear at all.
    EXPECT_EQ(result.out, kHeader + "  DM-enabled displays:\n" + displayLines(0, "0x1001") + luid +
                              edidListing(edid128) + displayLines(1, "0x1002") + displayLines(2, "0x1003") +
                              luid + edidListing(edid384) + displayLines(3, "0x1004"));
    // The first two lines come from the failed lookup for 0x1002. The oversized EDID of 0x1004
    // adds just the last one, with no message from derudiZivuGetDisplayInfo.
    EXPECT_EQ(result.err,
              "derudiZivuGetDisplayInfo: Failed to get the Adapter\n"
              "derudiZivuEnumDisplays: Failed to query for display properties"
              "derudiZivuEnumDisplays: Failed to query for display properties");
    EXPECT_EQ(result.exitCode, 0);
}

TEST(DisplayListing, ReadsEdidsPastTheFirst256BytesWithASecondRead) {
    // The two sizes sit on either side of the limit: 256 bytes fit into one read, 384 need
    // another.
    for (const char* name : {"htc-vive-256", "ps-vr2-384"}) {
        SCOPED_TRACE(name);
        const auto edid = loadEdidFixture(name);
        SimFiles sim;
        // The LUID parts are given here in the opposite order to the printed one: 0x1234 and 7 are
        // listed as { 0x7, 0x1234 }.
        sim.setConfig(configJson(json::array({displayJson(0x2001, edid)}), 0x1234, 7).dump());
        const ProcessResult result = enumDisplays(sim);
        EXPECT_EQ(result.out, kHeader + "  DM-enabled displays:\n" + displayLines(0, "0x2001") +
                                  "        adapter LUID: { 0x7, 0x1234 }\n" + edidListing(edid));
        EXPECT_EQ(result.err, "");
        // The driver saw one read per 256 bytes, at offsets 0 and 256.
        std::vector<int> offsets;
        // The trace holds one JSON object per line. The default for a missing op lets lines of
        // another kind pass without an exception.
        for (const std::string& line : readLines(sim.trace)) {
            const json entry = json::parse(line);
            if (entry.value("op", "") == "zvGetEdid")
                offsets.push_back(entry.at("offset").get<int>());
        }
        EXPECT_EQ(offsets, edid.size() > 256 ? std::vector<int>({0, 256}) : std::vector<int>({0}));
    }
}

// The built-in headset: one display, its LUID, and a 256-byte EDID that edid-decode accepts.
TEST(DisplayListing, BuiltInDisplayHasAValidEdid) {
    SimFiles sim;
    const ProcessResult result = enumDisplays(sim);
    ASSERT_EQ(result.err, "");
    // The identifier and the LUID are matched by shape, since this test sets no configuration that
    // would fix their values.
    const std::regex head(
        ">>DerudiZivu Display Enumeration<<\n"
        "  Using default vendorId: 0x5a3b\n"
        "  DM-enabled displays:\n"
        "\n    display: \\[0\\]\n"
        "        displayId: 0x[0-9a-f]+ \n"
        "        adapter LUID: \\{ 0x[0-9a-f]+, 0x[0-9a-f]+ \\}\n"
        "        raw EDID:\n");
    std::smatch match;
    // match_continuous ties the match to the start of the output. Without it, text before the
    // header would go unnoticed and match.length() would no longer be the offset where the bytes
    // begin.
    ASSERT_TRUE(std::regex_search(result.out, match, head, std::regex_constants::match_continuous))
        << result.out;

    // Parse the listing back into bytes, checking the layout on the way.
    std::istringstream lines(result.out.substr(match.length()));
    std::vector<uint8_t> edid;
    const std::regex byteLine(std::string(18, ' ') + "( [0-9a-f]{2}){16}");
    for (std::string line; std::getline(lines, line);) {
        // True at 0 and 128 bytes, where a blank line must come before the next byte line. It is
        // true again at 256, so a further line there has to be a separator followed by more bytes,
        // and the size check below then fails.
        if (edid.size() % 128 == 0) {
            ASSERT_EQ(line, std::string(18, ' ')) << "block separator before byte " << edid.size();
            ASSERT_TRUE(std::getline(lines, line));
        }
        ASSERT_TRUE(std::regex_match(line, byteLine)) << line;
        std::istringstream bytes(line);
        // Extraction skips white space, so the indent drops out and each word is one two-digit
        // byte.
        for (std::string word; bytes >> word;)
            edid.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    ASSERT_EQ(edid.size(), 256u);

    // GTEST_SKIP leaves the test here. The layout and size checks above have already run, so a
    // machine without edid-decode loses just the outside check.
    if (std::string(VRD_EDID_DECODE).empty())
        GTEST_SKIP() << "edid-decode is not installed";
    const std::string binary = sim.dir.file("edid.bin");
    writeFile(binary, std::string(edid.begin(), edid.end()));
    const ProcessResult decoded = runProcess(VRD_EDID_DECODE, {"--check", binary}, {});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.out << decoded.err;
    EXPECT_THAT(decoded.out, testing::Not(testing::HasSubstr("Failures:")));
}

// One driver fault and what the tool shows for it. The fault array goes into the configuration
// unchanged, and err is the complete error output, not a part of it.
struct ListingFault {
    const char* name;
    json faults;
    std::string edidFixture;
    std::string err;
    // Whether the EDID heading may appear; a case that expects a failure line must also leave no
    // partial listing.
    bool listsEdid;
};

// Test listings show the case by its name.
void PrintTo(const ListingFault& c, std::ostream* os) {
    *os << c.name;
}

class DisplayListingFault : public testing::TestWithParam<ListingFault> {};

TEST_P(DisplayListingFault, PrintsTheFailureLine) {
    const ListingFault& c = GetParam();
    const auto edid = loadEdidFixture(c.edidFixture);
    json config = configJson(json::array({displayJson(0x3001, edid)}));
    config["faults"] = c.faults;
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result = enumDisplays(sim);
    EXPECT_EQ(result.err, c.err);
    // These failures show in the error output alone: the exit code stays 0 even when the
    // enumeration itself fails.
    EXPECT_EQ(result.exitCode, 0);
    if (c.listsEdid) {
        EXPECT_THAT(result.out, testing::HasSubstr("raw EDID:"));
    } else {
        EXPECT_THAT(result.out, testing::Not(testing::HasSubstr("raw EDID:")));
    }
}

// Statuses print as unsigned 32-bit hex, so -5 becomes 0xfffffffb. The last two cases use the same
// fault on the second EDID read: the 384-byte EDID needs that read and is dropped whole, although
// its first 256 bytes arrived, while the 256-byte one never makes the call and is listed normally.
INSTANTIATE_TEST_SUITE_P(
    E2E, DisplayListingFault,
    testing::Values(
        ListingFault{"EnumerationFails", json::array({faultJson("dmEnumDisplays", -5)}), "picovr-128",
                     "derudiZivuEnumDisplays: Failed to query for displayIds with error=0xfffffffb\n", false},
        ListingFault{"GpuLookupFails", json::array({faultJson("zvGetGpuFromDisplayId", -6)}), "picovr-128",
                     "derudiZivuGetDisplayInfo: Failed to get GPU for DisplayId: 0x3001\n"
                     "derudiZivuEnumDisplays: Failed to query for display properties",
                     false},
        ListingFault{"FirstEdidReadFails", json::array({faultJson("zvGetEdid", -5, 1)}), "hp-reverb-g2-384",
                     "derudiZivuGetDisplayInfo: Failed to get EDID for DisplayId: 0x3001\n"
                     "derudiZivuEnumDisplays: Failed to query for display properties",
                     false},
        ListingFault{"SecondEdidReadFails", json::array({faultJson("zvGetEdid", -5, 2)}), "hp-reverb-g2-384",
                     "derudiZivuGetDisplayInfo: Failed to get EDID for DisplayId: 0x3001\n"
                     "derudiZivuEnumDisplays: Failed to query for display properties",
                     false},
        ListingFault{"SecondReadNotNeededFor256Bytes", json::array({faultJson("zvGetEdid", -5, 2)}),
                     "valve-index-256", "", true}),
    [](const testing::TestParamInfo<ListingFault>& info) { return info.param.name; });

}  // namespace
