// The driver on Linux: each configured GPU is an adapter it registers with the software GPU.
#include "sim/driver/GpuAdapters.h"

#include <sw_driver.h>

#include <string>

namespace sim {
namespace {

constexpr UINT kAdapterVendorId = 0x5A3B;
constexpr UINT kAdapterDeviceIdBase = 0x0100;

// wchar_t is UTF-32 here; malformed input becomes U+FFFD.
std::wstring Widen(const std::string& text) {
    std::wstring wide;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            wide += L'\uFFFD';
            ++i;
            continue;
        }
        uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        wide += wchar_t(code);
        i += length;
    }
    return wide;
}

}  // namespace

HRESULT GpuAdapter(const GpuConfig& gpu, size_t index, IDXGIAdapter1** adapter) {
    // Registered like a GPU the system found at start-up; registering again returns the same adapter.
    return SwRegisterAdapter(Widen(gpu.name).c_str(), GpuLuid(gpu, index),
                             D3D_FEATURE_LEVEL(gpu.featureLevel), kAdapterVendorId,
                             kAdapterDeviceIdBase + UINT(index), adapter);
}

LUID GpuLuid(const GpuConfig& gpu, size_t) {
    return LUID{gpu.luidLow, gpu.luidHigh};
}

}  // namespace sim
