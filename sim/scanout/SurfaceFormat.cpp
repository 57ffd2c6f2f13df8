#include "sim/scanout/SurfaceFormat.h"

namespace sim {
namespace {

struct Entry {
    uint32_t code;
    DXGI_FORMAT dxgi;
    uint32_t bytesPerPixel;
    std::vector<uint8_t> black;
};

// Never destroyed: the timing thread may still read it while the process's static destructors run.
const std::vector<Entry>& Table() {
    static const std::vector<Entry>* table = new std::vector<Entry>{
        {21, DXGI_FORMAT_B8G8R8A8_UNORM, 4, {0, 0, 0, 0xFF}},
        {22, DXGI_FORMAT_B8G8R8X8_UNORM, 4, {0, 0, 0, 0xFF}},
        {31, DXGI_FORMAT_R10G10B10A2_UNORM, 4, {0, 0, 0, 0xC0}},  // alpha is the top two bits
        {32, DXGI_FORMAT_R8G8B8A8_UNORM, 4, {0, 0, 0, 0xFF}},
        {113, DXGI_FORMAT_R16G16B16A16_FLOAT, 8, {0, 0, 0, 0, 0, 0, 0x00, 0x3C}},  // alpha 1.0 = 0x3C00
    };
    return *table;
}

}  // namespace

std::optional<SurfaceFormat> SurfaceFormatFromCode(uint32_t code) {
    for (const Entry& entry : Table()) {
        if (entry.code == code) {
            return SurfaceFormat{entry.dxgi, entry.bytesPerPixel, entry.black};
        }
    }
    return std::nullopt;
}

std::optional<SurfaceFormat> SurfaceFormatFromDxgi(DXGI_FORMAT format) {
    for (const Entry& entry : Table()) {
        if (entry.dxgi == format) {
            return SurfaceFormat{entry.dxgi, entry.bytesPerPixel, entry.black};
        }
    }
    return std::nullopt;
}

}  // namespace sim
