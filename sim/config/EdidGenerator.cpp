#include "sim/config/EdidGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace sim {
namespace {

constexpr uint32_t kMaxPixelClock10kHz = 0xFFFF;  // the descriptor's 16-bit field
constexpr uint32_t kMaxActive = 0xFFF;            // 12-bit active and image-size fields
constexpr double kMinVblankUs = 460.0;            // reduced-blanking minimum
constexpr char kManufacturer[] = "ZVR";
constexpr uint16_t kProductCode = 0x5A01;
constexpr char kMonitorName[] = "ZV HMD";

// Reduced-blanking style timing: short fixed horizontal blanking, enough lines of vertical
// blanking for 460 us. Keeps the pixel clock of headset modes well inside the 16-bit field.
struct Timing {
    uint32_t hActive, hFront, hSync, hBack;
    uint32_t vActive, vFront, vSync, vBack;
    uint64_t pixelClock10kHz;
    double refreshHz;

    uint32_t HTotal() const { return hActive + hFront + hSync + hBack; }
    uint32_t VTotal() const { return vActive + vFront + vSync + vBack; }
    double LineRateKHz() const { return pixelClock10kHz * 10.0 / HTotal(); }
};

Timing TimingFor(const ModeConfig& mode) {
    Timing t{};
    t.refreshHz =
        mode.refreshDenominator == 0 ? 0.0 : double(mode.refreshNumerator) / mode.refreshDenominator;
    t.hActive = mode.width;
    t.hFront = 48;
    t.hSync = 32;
    t.hBack = 80;
    t.vActive = mode.height;
    t.vFront = 3;
    t.vSync = 5;
    uint32_t vBlank = 14;
    if (t.refreshHz > 0.0 && mode.height > 0) {
        double lineUs = (1e6 / t.refreshHz - kMinVblankUs) / mode.height;
        if (lineUs > 0.0) {
            vBlank = uint32_t(std::clamp(std::ceil(kMinVblankUs / lineUs), double(vBlank), 65535.0));
        } else {
            vBlank = 0xFFFF;  // refresh too high for any blanking: rejected below
        }
    }
    t.vBack = vBlank - t.vFront - t.vSync;
    // Clamped so an absurd mode stays a number that EdidTimingProblem rejects.
    double clock10kHz = double(t.HTotal()) * t.VTotal() * t.refreshHz / 1e4;
    t.pixelClock10kHz = uint64_t(std::llround(std::min(clock10kHz, 1e12)));
    return t;
}

void Put16LE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void SetChecksum(uint8_t* block) {
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < kEdidBlockSize; ++i) {
        sum = uint8_t(sum + block[i]);
    }
    block[kEdidBlockSize - 1] = uint8_t(0x100 - sum);
}

// Image size in millimetres for a panel of about 100 pixels per centimetre.
uint32_t ImageMm(uint32_t pixels) {
    return std::max<uint32_t>(1, pixels / 10);
}

void WriteDetailedTiming(uint8_t* d, const Timing& t) {
    uint32_t hBlank = t.hFront + t.hSync + t.hBack;
    uint32_t vBlank = t.vFront + t.vSync + t.vBack;
    uint32_t hMm = ImageMm(t.hActive);
    uint32_t vMm = ImageMm(t.vActive);
    Put16LE(d, uint32_t(t.pixelClock10kHz));
    d[2] = uint8_t(t.hActive);
    d[3] = uint8_t(hBlank);
    d[4] = uint8_t(((t.hActive >> 8) << 4) | (hBlank >> 8));
    d[5] = uint8_t(t.vActive);
    d[6] = uint8_t(vBlank);
    d[7] = uint8_t(((t.vActive >> 8) << 4) | (vBlank >> 8));
    d[8] = uint8_t(t.hFront);
    d[9] = uint8_t(t.hSync);
    d[10] = uint8_t(((t.vFront & 0xF) << 4) | (t.vSync & 0xF));
    d[11] = uint8_t(((t.hFront >> 8) << 6) | ((t.hSync >> 8) << 4) | ((t.vFront >> 4) << 2) | (t.vSync >> 4));
    d[12] = uint8_t(hMm);
    d[13] = uint8_t(vMm);
    d[14] = uint8_t(((hMm >> 8) << 4) | (vMm >> 8));
    d[15] = 0;  // no border
    d[16] = 0;
    d[17] = 0x1E;  // non-interlaced, digital separate sync, both polarities positive
}

// A text descriptor (name, serial): up to 13 characters, line feed, blank padding.
void WriteTextDescriptor(uint8_t* d, uint8_t tag, const char* text) {
    std::memset(d, 0, 18);
    d[3] = tag;
    size_t n = std::min<size_t>(std::strlen(text), 13);
    // EDID text ends with a line feed and blanks, never a NUL.
    std::memcpy(d + 5, text, n);  // NOLINT(bugprone-not-null-terminated-result)
    if (n < 13) {
        d[5 + n] = 0x0A;
        std::fill(d + 6 + n, d + 18, 0x20);
    }
}

// Range limits around the preferred timing; values past 255 use the 1.4 "+255" offset flags.
void WriteRangeLimits(uint8_t* d, const Timing& t) {
    std::memset(d, 0, 18);
    d[3] = 0xFD;
    // The minimums also cover 640x480 at 60 Hz, which CTA-861 requires every sink to list.
    uint32_t vMin = uint32_t(std::clamp(std::floor(t.refreshHz) - 1, 1.0, 59.0));
    uint32_t vMax = uint32_t(std::ceil(t.refreshHz) + 1);
    uint32_t hMin = uint32_t(std::clamp(std::floor(t.LineRateKHz()) - 1, 1.0, 31.0));
    uint32_t hMax = uint32_t(std::ceil(t.LineRateKHz()) + 1);
    uint8_t offsets = 0;
    auto encode = [&offsets](uint32_t value, uint8_t flag) {
        if (value > 255) {
            offsets |= flag;
            value -= 255;
        }
        return uint8_t(std::min<uint32_t>(value, 255));
    };
    d[5] = encode(vMin, 0x01);
    d[6] = encode(vMax, 0x02);
    d[7] = encode(hMin, 0x04);
    d[8] = encode(hMax, 0x08);
    // A minimum with the offset needs the maximum's offset too; both are set together above
    // because min <= max.
    d[4] = offsets;
    d[9] = uint8_t((t.pixelClock10kHz + 999) / 1000);  // 10 MHz units, rounded up
    d[10] = 0x01;                                      // range limits only, no formula
    d[11] = 0x0A;
    std::fill(d + 12, d + 18, 0x20);
}

void WriteBaseBlock(uint8_t* b, const Timing& t, uint32_t serial, size_t extensions) {
    static constexpr uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(b, kHeader, 8);
    uint16_t id = uint16_t(((kManufacturer[0] - 'A' + 1) << 10) | ((kManufacturer[1] - 'A' + 1) << 5) |
                           (kManufacturer[2] - 'A' + 1));
    b[8] = uint8_t(id >> 8);  // big-endian, unlike the rest
    b[9] = uint8_t(id);
    Put16LE(b + 10, kProductCode);
    // Serial number field left 0: the serial string descriptor carries it.
    b[16] = 10;  // week
    b[17] = 2024 - 1990;
    b[18] = 1;
    b[19] = 4;
    b[20] = 0xA5;  // digital, 8 bits per colour, DisplayPort
    b[21] = uint8_t(std::max<uint32_t>(1, ImageMm(t.hActive) / 10));
    b[22] = uint8_t(std::max<uint32_t>(1, ImageMm(t.vActive) / 10));
    b[23] = 120;   // gamma 2.2
    b[24] = 0x06;  // RGB 4:4:4, sRGB default colour space, preferred timing is the native one
    // sRGB primaries and D65 white point.
    static constexpr uint8_t kChromaticity[10] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
    std::memcpy(b + 25, kChromaticity, 10);
    b[35] = 0x20;  // established timing 640x480 at 60 Hz; standard timings unused
    std::fill(b + 38, b + 54, 0x01);
    WriteDetailedTiming(b + 54, t);
    WriteRangeLimits(b + 72, t);
    WriteTextDescriptor(b + 90, 0xFC, kMonitorName);
    char serialText[16];
    std::snprintf(serialText, sizeof serialText, "ZV%08X", serial);
    WriteTextDescriptor(b + 108, 0xFF, serialText);
    b[126] = uint8_t(extensions);
    SetChecksum(b);
}

// A CTA-861 block carrying the preferred timing again as its native detailed timing. Only the first
// one starts with a video capability data block: the standard allows one per EDID.
void WriteCtaBlock(uint8_t* b, const Timing& t, bool first) {
    b[0] = 0x02;
    b[1] = 3;
    b[3] = 0x81;  // underscanned by default, no audio/YCbCr, one native detailed timing
    size_t dtd = 4;
    if (first) {
        b[4] = (7 << 5) | 2;  // extended tag, 2 bytes follow
        b[5] = 0x00;          // video capability
        b[6] = 0x4A;          // RGB quantization selectable, IT and CE formats always underscanned
        dtd = 7;
    }
    b[2] = uint8_t(dtd);
    WriteDetailedTiming(b + dtd, t);
    SetChecksum(b);
}

}  // namespace

std::optional<std::string> EdidTimingProblem(const ModeConfig& mode) {
    if (mode.width == 0 || mode.height == 0 || mode.width > kMaxActive || mode.height > kMaxActive) {
        return "size must be 1..4095 in each direction for a generated EDID";
    }
    if (mode.refreshNumerator == 0 || mode.refreshDenominator == 0) {
        return "refresh rate must be positive for a generated EDID";
    }
    Timing t = TimingFor(mode);
    if (t.vFront + t.vSync + t.vBack > kMaxActive || t.pixelClock10kHz > kMaxPixelClock10kHz ||
        t.pixelClock10kHz == 0 || t.LineRateKHz() + 1 > 255 + 255) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "pixel clock %.2f MHz does not fit a generated EDID's detailed timing (max 655.35)",
                      t.pixelClock10kHz / 100.0);
        return std::string(text);
    }
    return std::nullopt;
}

std::vector<uint8_t> GenerateEdid(size_t size, const ModeConfig& mode, uint32_t serial) {
    std::vector<uint8_t> edid(size, 0);
    if (size < kEdidBlockSize) {
        return edid;
    }
    Timing t = TimingFor(mode);
    size_t extensions = size / kEdidBlockSize - 1;
    WriteBaseBlock(edid.data(), t, serial, extensions);
    for (size_t i = 1; i <= extensions; ++i) {
        WriteCtaBlock(edid.data() + i * kEdidBlockSize, t, i == 1);
    }
    return edid;
}

}  // namespace sim
