/*
 * Loads image files through the loader on a software Direct3D 12 device and checks the decoded
 * pixels against ImageMagick's decode of the same file. Load runs the loader on the shared device
 * and gathers its outputs in one Loaded, which a test then passes to MatchesMagick. The comparison
 * first turns the DXGI format into an ImageMagick channel map and sample type, widening packed
 * 16-bit pixels to bytes, then reads both buffers sample by sample. Device and temporary folder
 * are function statics, created on first use and shared by later calls in the process.
 */
#include <gtest/gtest.h>

#include "unit/loader/LoaderTestSupport.h"

#include <dxguids/dxguids.h>
#include <sw_driver.h>

#include <cmath>
#include <cstring>

#include "support/TestSupport.h"
#include "wic/HalfFloat.h"
#include "unit/wic/WicTestSupport.h"

namespace loadertest {

// Callers borrow the pointer and must not release it. The device is made once, inside the
// initialiser of the static, so later calls return the same one.
ID3D12Device* Device() {
    static ID3D12Device* device = [] {
        ComPtr<IDXGIAdapter1> adapter;
        // The adapter has to be registered before device creation, which takes the pointer
        // returned here. It offers level 12_0, above the 11_0 minimum requested below.
        SwRegisterAdapter(L"Loader test GPU", LUID{0x10AD, 0}, D3D_FEATURE_LEVEL_12_0, 0x5A3B, 0x0200,
                          &adapter);
        ID3D12Device* made = nullptr;
        D3D12CreateDevice(adapter.Get(), D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&made));
        return made;
    }();
    return device;
}

// Reports failure through hr instead of asserting, so tests can also check loads that are meant to
// fail.
Loaded Load(const std::string& file, size_t maxsize, unsigned int flags) {
    wictest::Factory();  // COM initialised for the process
    Loaded loaded;
    // Widens byte by byte, which suits ASCII paths.
    const std::wstring wide(file.begin(), file.end());
    loaded.hr = DirectX::LoadWICTextureFromFileEx(Device(), wide.c_str(), maxsize, D3D12_RESOURCE_FLAG_NONE,
                                                  flags, loaded.texture.GetAddressOf(), loaded.pixels,
                                                  loaded.subresource, &loaded.format);
    // The size is read from the texture, so it is the size after any scaling to maxsize. Without a
    // texture it stays 0x0.
    if (loaded.texture) {
        const D3D12_RESOURCE_DESC desc = loaded.texture->GetDesc();
        loaded.width = static_cast<UINT>(desc.Width);
        loaded.height = desc.Height;
    }
    return loaded;
}

namespace {

// How one channel is stored. The unorm kinds are compared as raw integers, not scaled to 0..1, so
// a tolerance of 1 means one step.
enum class Sample { kUnorm8, kUnorm16, kHalf, kFloat };

struct Reference {
    const char* map;
    Sample sample;
    UINT channels;    // in the texture
    int skipChannel;  // a texture channel ImageMagick has no counterpart for (X), or -1
};

// Picks the ImageMagick layout that matches the texture's memory order. On false, *r is left
// untouched and must not be used.
bool ReferenceFor(DXGI_FORMAT format, Reference* r) {
    switch (format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
        // The sRGB variants share the entry of their plain format: the suffix changes how a shader
        // reads the bytes, not the bytes.
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
            *r = {"rgba", Sample::kUnorm8, 4, -1};
            return true;
        case DXGI_FORMAT_B8G8R8A8_UNORM:
        case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
            *r = {"bgra", Sample::kUnorm8, 4, -1};
            return true;
        // The unused byte still counts as a channel so that offsets stay four bytes per pixel;
        // index 3 is then skipped in the comparison.
        case DXGI_FORMAT_B8G8R8X8_UNORM:
        case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
            *r = {"bgra", Sample::kUnorm8, 4, 3};
            return true;
        case DXGI_FORMAT_R8_UNORM:
            *r = {"gray", Sample::kUnorm8, 1, -1};
            return true;
        case DXGI_FORMAT_R16_UNORM:
            *r = {"gray", Sample::kUnorm16, 1, -1};
            return true;
        case DXGI_FORMAT_R16G16B16A16_UNORM:
            *r = {"rgba", Sample::kUnorm16, 4, -1};
            return true;
        case DXGI_FORMAT_R16_FLOAT:
            *r = {"gray", Sample::kHalf, 1, -1};
            return true;
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
            *r = {"rgba", Sample::kHalf, 4, -1};
            return true;
        case DXGI_FORMAT_R32_FLOAT:
            *r = {"gray", Sample::kFloat, 1, -1};
            return true;
        case DXGI_FORMAT_R32G32B32_FLOAT:
            *r = {"rgb", Sample::kFloat, 3, -1};
            return true;
        case DXGI_FORMAT_R32G32B32A32_FLOAT:
            *r = {"rgba", Sample::kFloat, 4, -1};
            return true;
        default:
            return false;
    }
}

double Read(const uint8_t* p, Sample sample) {
    switch (sample) {
        case Sample::kUnorm8:
            return *p;
        case Sample::kUnorm16: {
            uint16_t v;
            // Copied rather than cast, since a byte pointer gives no promise of alignment.
            std::memcpy(&v, p, 2);
            return v;
        }
        case Sample::kHalf: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return sw::wic::HalfToFloat(v);
        }
        case Sample::kFloat: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
    return 0;
}

// 5- and 6-bit fields widened to 8 bits, in R, G, B, A order.
std::vector<uint8_t> Widen565or5551(const Loaded& loaded) {
    std::vector<uint8_t> out;
    const bool alpha = loaded.format == DXGI_FORMAT_B5G5R5A1_UNORM;
    // Indexes pixels as one run of two bytes each, which requires rows without padding.
    for (size_t i = 0; i < size_t(loaded.width) * loaded.height; ++i) {
        uint16_t v;
        std::memcpy(&v, loaded.pixels.get() + i * 2, 2);
        // Scales to 0..255, rounding to nearest by adding half the divisor. The 5-bit field 16
        // gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
        const auto widen = [](uint32_t field, uint32_t bits) {
            return uint8_t((field * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
        };
        // Blue sits in the low bits, so red is taken from bits 10 to 14 and written first. The
        // single alpha bit becomes 0 or 255.
        if (alpha) {
            out.insert(out.end(), {widen((v >> 10) & 31, 5), widen((v >> 5) & 31, 5), widen(v & 31, 5),
                                   uint8_t(v >> 15 ? 255 : 0)});
        } else {
            out.insert(out.end(), {widen(v >> 11, 5), widen((v >> 5) & 63, 6), widen(v & 31, 5)});
        }
    }
    return out;
}

}  // namespace

::testing::AssertionResult MatchesMagick(const std::string& file, const Loaded& loaded, double tolerance) {
    if (!loaded.pixels)
        return ::testing::AssertionFailure() << "nothing was loaded";
    Reference ref;
    std::vector<uint8_t> ours;
    const uint8_t* data = loaded.pixels.get();
    // Packed formats come first because ReferenceFor has no entry for them. The widened copy is
    // held in a variable of the whole function, as data points into it until the end.
    if (loaded.format == DXGI_FORMAT_B5G6R5_UNORM || loaded.format == DXGI_FORMAT_B5G5R5A1_UNORM) {
        ours = Widen565or5551(loaded);
        const bool alpha = loaded.format == DXGI_FORMAT_B5G5R5A1_UNORM;
        ref = {alpha ? "rgba" : "rgb", Sample::kUnorm8, alpha ? 4u : 3u, -1};
        data = ours.data();
    } else if (!ReferenceFor(loaded.format, &ref)) {
        return ::testing::AssertionFailure() << "no reference layout for DXGI format " << loaded.format;
    }
    const int bytes = ref.sample == Sample::kUnorm8 ? 1 : ref.sample == Sample::kFloat ? 4 : 2;
    // Half floats and 16-bit integers have the same size, so the depth alone would not tell
    // ImageMagick which to write.
    const bool floating = ref.sample == Sample::kHalf || ref.sample == Sample::kFloat;
    const std::vector<uint8_t> magick = wictest::MagickPixels(file, ref.map, bytes * 8, floating);
    const size_t samples = size_t(loaded.width) * loaded.height * ref.channels;
    // Guards the loop below against reading past the reference, and catches a texture whose size
    // differs from the file's, for example after scaling.
    if (magick.size() != samples * bytes)
        return ::testing::AssertionFailure()
               << "ImageMagick gave " << magick.size() << " bytes, expected " << samples * bytes;
    for (size_t i = 0; i < samples; ++i) {
        if (int(i % ref.channels) == ref.skipChannel)
            continue;
        const double a = Read(data + i * bytes, ref.sample);
        const double b = Read(magick.data() + i * bytes, ref.sample);
        // Written as a negated <= so that a NaN on either side counts as a mismatch; a plain >
        // would let it pass.
        if (!(std::fabs(a - b) <= tolerance)) {
            // Turns the sample index back into a position: with four channels and a width of 70,
            // sample 289 is pixel 72, reported as (2, 1) channel 1.
            const size_t pixel = i / ref.channels;
            return ::testing::AssertionFailure()
                   << "pixel (" << pixel % loaded.width << ", " << pixel / loaded.width << ") channel "
                   << i % ref.channels << ": loader " << a << ", ImageMagick " << b;
        }
    }
    return ::testing::AssertionSuccess();
}

// The folder is static, so tests in one process share it and need distinct file names to avoid
// overwriting each other's files.
std::string TempPath(const std::string& name) {
    static vrdtest::TempDir dir;
    return dir.file(name);
}

}  // namespace loadertest
