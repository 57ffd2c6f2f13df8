/*
 * Sets up one software adapter, one folder and one debug log for the whole test process, and turns
 * drawn surfaces into float pixels that tests can compare. The global environment is registered
 * during static initialisation but filled in SetUp, so the adapter and the paths can be used only
 * once the tests are running. MakeRenderer creates surfaces on the renderer's own device and
 * initialises the renderer with their handles; after a frame, ReadPicture locks a surface and
 * decodes it pixel by pixel.
 */
#include "unit/render/RenderTestSupport.h"

#include <gtest/gtest.h>
// The interface ids of the Direct3D 12 interfaces, for IID_PPV_ARGS and ComPtr where the compiler has no
// __uuidof of its own.
#include <dxguids/dxguids.h>
#include <sw_driver.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "render/D3D12Renderer.h"
#include "support/SharedSurface.h"
#include "support/TestSupport.h"

using Microsoft::WRL::ComPtr;

namespace rendertest {

namespace {

// Death-test children re-run the test binary; they find the parent's folder here and log into it, so
// the parent's empty-log checks see their messages too.
constexpr const char* kFolderVariable = "VRD_RENDER_TEST_DIR";

class RenderEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        // The device runs a queue thread; a forked death-test child would lack it, so children are
        // started afresh instead.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // A process that finds the variable set uses that folder without owning it. Its m_tempDir
        // stays null, so its TearDown leaves the parent's files in place.
        if (const char* inherited = getenv(kFolderVariable)) {
            m_folder = inherited;
        } else {
            m_tempDir = std::make_unique<vrdtest::TempDir>();
            m_folder = m_tempDir->path().string();
            setenv(kFolderVariable, m_folder.c_str(), 1);
        }
        // Before the first device: the platform reads it when it first logs.
        setenv("D3D12_DEBUG_LOG", DebugLogPath().c_str(), 1);

        ComPtr<ID3D12Debug> debug;
        ASSERT_EQ(D3D12GetDebugInterface(IID_PPV_ARGS(&debug)), S_OK);
        // The debug layer has to be enabled before a device is created; enabling it later would
        // remove the devices that exist.
        debug->EnableDebugLayer();

        ComPtr<IDXGIAdapter1> adapter;
        ASSERT_EQ(SwRegisterAdapter(L"Render test GPU", LUID{0x5A, 0}, D3D_FEATURE_LEVEL_12_1, 0x5A3B, 0x0100,
                                    &adapter),
                  S_OK);
        m_adapter = adapter;
    }

    void TearDown() override {
        m_adapter.Reset();
        m_tempDir.reset();
    }

    std::string m_folder;
    ComPtr<IDXGIAdapter> m_adapter;

  private:
    std::unique_ptr<vrdtest::TempDir> m_tempDir;
};

// GoogleTest takes ownership of the environment and deletes it, so this pointer is only for
// access.
RenderEnvironment* const g_environment =
    static_cast<RenderEnvironment*>(testing::AddGlobalTestEnvironment(new RenderEnvironment));

// A zero exponent means a subnormal, mantissa * 2^-24. Otherwise the hidden bit adds 1024 and the
// scale is 2^(exponent - 25): 0x3C00 has exponent 15 and mantissa 0, giving 1024 * 2^-10 = 1.0.
// Exponent 31 is infinity, or NaN when the mantissa is not zero.
float HalfToFloat(uint16_t half) {
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    float magnitude;
    if (exponent == 0) {
        magnitude = std::ldexp(float(mantissa), -24);
    } else if (exponent == 31) {
        magnitude = mantissa ? NAN : INFINITY;
    } else {
        magnitude = std::ldexp(float(1024 + mantissa), exponent - 25);
    }
    return (half & 0x8000) ? -magnitude : magnitude;
}

// The result is in R, G, B, A order whatever the byte order in memory. For B8G8R8X8 the unused
// fourth byte is returned as alpha. An unknown format fails the test and yields zeros.
std::array<float, 4> DecodePixel(DXGI_FORMAT format, const uint8_t* p) {
    auto le16 = [](const uint8_t* q) { return uint16_t(q[0] | q[1] << 8); };
    switch (format) {
        case DXGI_FORMAT_B8G8R8A8_UNORM:
        case DXGI_FORMAT_B8G8R8X8_UNORM:
            return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
        case DXGI_FORMAT_R8G8B8A8_UNORM:
            return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
        case DXGI_FORMAT_R10G10B10A2_UNORM: {
            const uint32_t v =
                uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            return {(v & 0x3FF) / 1023.0f, ((v >> 10) & 0x3FF) / 1023.0f, ((v >> 20) & 0x3FF) / 1023.0f,
                    (v >> 30) / 3.0f};
        }
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
            return {HalfToFloat(le16(p)), HalfToFloat(le16(p + 2)), HalfToFloat(le16(p + 4)),
                    HalfToFloat(le16(p + 6))};
        default:
            ADD_FAILURE() << "no decoder for format " << format;
            return {};
    }
}

int g_framesRendered = 0;

// Formats other than half-float count as four bytes here; DecodePixel is where an unsupported one
// is reported.
UINT BytesPerPixel(DXGI_FORMAT format) {
    return format == DXGI_FORMAT_R16G16B16A16_FLOAT ? 8 : 4;
}

}  // namespace

IDXGIAdapter* Adapter() {
    return g_environment->m_adapter.Get();
}

std::string DebugLogPath() {
    return g_environment->m_folder + "/d3d12-debug.log";
}

std::string TempFile(const std::string& name) {
    return g_environment->m_folder + "/" + name;
}

SharedSurface::SharedSurface(ID3D12Device* device, UINT width, UINT height, DXGI_FORMAT format) {
    EXPECT_EQ(vrdtest::createSharedSurface(device, width, height, format, &m_resource, &m_handle), S_OK);
}

SharedSurface::~SharedSurface() {
    if (m_handle)
        CloseHandle(m_handle);
}

// The handles stay owned by the surfaces in the returned setup, which close them when it is
// destroyed.
RendererSetup MakeRenderer(const std::vector<Size>& sizes, DXGI_FORMAT format) {
    RendererSetup setup;
    setup.renderer = std::make_unique<D3D12Renderer>(Adapter());
    // The driver creates its surfaces on the device that acquired the display: the renderer's.
    const ComPtr<ID3D12Device> device = setup.renderer->GetDevice();
    std::vector<HANDLE> handles;
    for (const Size& size : sizes) {
        setup.surfaces.push_back(
            std::make_unique<SharedSurface>(device.Get(), size.width, size.height, format));
        handles.push_back(setup.surfaces.back()->handle());
    }
    setup.renderer->Initialize(UINT(handles.size()), handles.data(), format);
    return setup;
}

// Nothing here empties the log between tests, so a message from one test can fail the later ones
// too. A derived fixture with its own TearDown must call this one to keep the check.
void RenderTest::TearDown() {
    EXPECT_EQ(vrdtest::readFile(DebugLogPath()), "") << "the platform's debug log";
}

void RenderFrame(D3D12Renderer& renderer) {
    renderer.Render();
    ++g_framesRendered;
}

int FramesRenderedInProcess() {
    return g_framesRendered;
}

// The pixels are copied out while the surface is locked, so the picture stays valid after the
// unlock and later frames don't change it. If the lock fails, the picture is empty and has no
// valid coordinates.
Picture ReadPicture(ID3D12Resource* resource) {
    Picture picture;
    SwPixels pixels = {};
    if (SwLockPixels(resource, &pixels) != S_OK) {
        ADD_FAILURE() << "SwLockPixels failed";
        return picture;
    }
    picture.width = pixels.width;
    picture.height = pixels.height;
    picture.pixels.reserve(size_t(pixels.width) * pixels.height);
    const auto* rows = static_cast<const uint8_t*>(pixels.data);
    const UINT bytes = BytesPerPixel(pixels.format);
    for (UINT y = 0; y < pixels.height; ++y) {
        for (UINT x = 0; x < pixels.width; ++x) {
            // Rows are found by rowPitch, not by width times pixel size, because a row may be
            // padded at its end.
            picture.pixels.push_back(
                DecodePixel(pixels.format, rows + size_t(y) * pixels.rowPitch + x * bytes));
        }
    }
    SwUnlockPixels(resource);
    return picture;
}

uint8_t ToUnorm8(float value) {
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // becomes 0.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return uint8_t(value * 255.0f + 0.5f);
}

Rgb8 ToRgb8(const std::array<float, 4>& pixel) {
    return {ToUnorm8(pixel[0]), ToUnorm8(pixel[1]), ToUnorm8(pixel[2])};
}

// In an 8x8 target the vertices are (16, 8), (24, 24) and (8, 24). Pixel (4, 4) has its centre at
// (18, 18) and edge values 48, 96 and 112, so it is covered. Pixel (0, 0), centre (2, 2), gets
// -272 on the third edge and is not.
bool TriangleCovers(int x, int y, int width, int height) {
    // Quarter-pixel units: the vertices land on multiples of W/4 and H/4, so everything below is exact.
    struct Point {
        int64_t x, y;
    };
    const Point vertices[3] = {{2 * int64_t(width), height},
                               {3 * int64_t(width), 3 * int64_t(height)},
                               {width, 3 * int64_t(height)}};
    const Point centre = {4 * int64_t(x) + 2, 4 * int64_t(y) + 2};
    for (int i = 0; i < 3; ++i) {
        const Point& a = vertices[i];
        const Point& b = vertices[(i + 1) % 3];
        const int64_t dx = b.x - a.x;
        const int64_t dy = b.y - a.y;
        // Clockwise on a y-down target: the interior is where every edge function is positive.
        const int64_t edge = dx * (centre.y - a.y) - dy * (centre.x - a.x);
        // Top-left rule for a clockwise triangle: left edges run upwards, top edges run right.
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        // A centre exactly on an edge counts only for the left edge, from the third vertex to the
        // apex; the right and bottom edges leave it out.
        if (edge < 0 || (edge == 0 && !topLeft))
            return false;
    }
    return true;
}

std::string FindProgram(const std::string& name) {
    const char* path = getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty PATH entry stands for the current directory. The first match wins, as in a
        // shell's search.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

}  // namespace rendertest
