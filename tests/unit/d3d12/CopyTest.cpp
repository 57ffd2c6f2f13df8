// GetCopyableFootprints by the documented rules, and the copies built on footprints: buffer to texture,
// texture to buffer, texture to texture with a box, and buffer to buffer.
#include <sw_driver.h>

#include <gmock/gmock.h>

#include <cstring>

#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

// Describes a single-sample 2D texture with one array slice, default alignment and no flags.
// Passing 0 for mips asks for the full chain down to 1x1; SameOnEveryDevice depends on that to get
// nine subresources from 333x77 (333, 166, 83, 41, 20, 10, 5, 2, 1 wide).
D3D12_RESOURCE_DESC Texture2D(UINT64 width, UINT height, DXGI_FORMAT format, UINT16 mips = 1) {
    return {D3D12_RESOURCE_DIMENSION_TEXTURE2D,
            0,
            width,
            height,
            1,
            mips,
            format,
            {1, 0},
            D3D12_TEXTURE_LAYOUT_UNKNOWN,
            D3D12_RESOURCE_FLAG_NONE};
}

// Each table row is one GetCopyableFootprints call with its expected outputs. The total runs to
// the end of the last row's data and leaves out that row's padding: 100x50 RGBA8 gives 49 * 512 +
// 400 = 25488.
TEST(CopyableFootprints, DocumentedLayouts) {
    auto device = CreateDevice();
    // The four vectors need exactly count entries each: rows and rowSizes are compared as whole
    // vectors, while offsets and rowPitches are indexed up to count.
    struct Case {
        const char* name;
        D3D12_RESOURCE_DESC desc;
        UINT first;
        UINT count;
        UINT64 baseOffset;
        std::vector<UINT64> offsets;
        std::vector<UINT> rowPitches;
        std::vector<UINT> rows;
        std::vector<UINT64> rowSizes;
        UINT64 total;
    };
    // In the mip chain, mip 0 takes 64 rows of 256 bytes, so mip 1 starts at 16384. Mip 1 ends at
    // 16384 + 31 * 256 + 128 = 24448, which rounds up to 24576 for mip 2. A request that begins at
    // a later mip is laid out from the base offset, not from that mip's place in the chain, so
    // "one later mip" expects offset 0.
    const Case cases[] = {
        // The worked example: 400-byte rows padded to 512, the last row unpadded.
        {"100x50 RGBA8",
         Texture2D(100, 50, DXGI_FORMAT_R8G8B8A8_UNORM),
         0,
         1,
         0,
         {0},
         {512},
         {50},
         {400},
         25488},
        {"32 wide",
         Texture2D(32, 4, DXGI_FORMAT_B8G8R8A8_UNORM),
         0,
         1,
         0,
         {0},
         {256},
         {4},
         {128},
         3 * 256 + 128},
        // Each subresource starts on a 512-byte boundary after the previous one; the base offset is added.
        {"mip chain",
         Texture2D(64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, 3),
         0,
         3,
         1024,
         {1024, 1024 + 16384, 1024 + 24576},
         {256, 256, 256},
         {64, 32, 16},
         {256, 128, 64},
         24576 + 15 * 256 + 64},
        {"one later mip",
         Texture2D(64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, 3),
         2,
         1,
         0,
         {0},
         {256},
         {16},
         {64},
         15 * 256 + 64},
        // Block-compressed: rows of 4x4 blocks of 8 bytes.
        {"BC1 10x10", Texture2D(10, 10, DXGI_FORMAT_BC1_UNORM), 0, 1, 0, {0}, {256}, {3}, {24}, 2 * 256 + 24},
        {"half float 3x2",
         Texture2D(3, 2, DXGI_FORMAT_R16G16B16A16_FLOAT),
         0,
         1,
         0,
         {0},
         {256},
         {2},
         {24},
         256 + 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call writes count entries through plain pointers, so the vectors must have their
        // full size beforehand.
        std::vector<D3D12_PLACED_SUBRESOURCE_FOOTPRINT> layouts(c.count);
        std::vector<UINT> rows(c.count);
        std::vector<UINT64> rowSizes(c.count);
        UINT64 total = 0;
        device->GetCopyableFootprints(&c.desc, c.first, c.count, c.baseOffset, layouts.data(), rows.data(),
                                      rowSizes.data(), &total);
        // The total does not include the base offset: the mip chain asks for base 1024, yet its
        // expected total is the same as it would be from 0.
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(rowSizes, c.rowSizes);
        for (UINT i = 0; i < c.count; ++i) {
            EXPECT_EQ(layouts[i].Offset, c.offsets[i]) << i;
            EXPECT_EQ(layouts[i].Footprint.RowPitch, c.rowPitches[i]) << i;
            EXPECT_EQ(layouts[i].Footprint.Format, c.desc.Format);
            EXPECT_EQ(layouts[i].Footprint.Depth, 1u);
        }
    }
}

// The BC1 footprint is given in texels of whole blocks: 10 texels need 3 blocks of 4, hence 12 in
// both directions. The second half asks for subresource 1 of a texture whose only subresource is
// 0, and expects an all-ones value in each output it checks.
TEST(CopyableFootprints, BlockFootprintsAreBlockAlignedAndInvalidInputGivesAllOnes) {
    auto device = CreateDevice();
    const D3D12_RESOURCE_DESC bc = Texture2D(10, 10, DXGI_FORMAT_BC1_UNORM);
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT layout;
    device->GetCopyableFootprints(&bc, 0, 1, 0, &layout, nullptr, nullptr, nullptr);
    EXPECT_EQ(layout.Footprint.Width, 12u);
    EXPECT_EQ(layout.Footprint.Height, 12u);

    // Asking for subresources the texture does not have.
    const D3D12_RESOURCE_DESC one = Texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM);
    // These start at zero so that an all-ones result can only have been written by the call.
    UINT rows = 0;
    UINT64 rowSize = 0;
    UINT64 total = 0;
    device->GetCopyableFootprints(&one, 1, 1, 0, &layout, &rows, &rowSize, &total);
    EXPECT_EQ(total, UINT64_MAX);
    EXPECT_EQ(rows, UINT_MAX);
    EXPECT_EQ(rowSize, UINT64_MAX);
    EXPECT_EQ(layout.Offset, UINT64_MAX);
}

// Compares the layout of one description on two devices whose adapters were registered with
// different feature levels, 12_1 and 11_0.
TEST(CopyableFootprints, SameOnEveryDevice) {
    auto device = CreateDevice();
    ComPtr<IDXGIAdapter1> other;
    ASSERT_EQ(SwRegisterAdapter(L"Footprint GPU", LUID{0xF00, 0}, D3D_FEATURE_LEVEL_11_0, 0x5A3B, 3, &other),
              S_OK);
    ComPtr<ID3D12Device> second;
    ASSERT_EQ(D3D12CreateDevice(other.Get(), D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&second)), S_OK);
    // If both pointers named the same device, the comparison below would prove nothing.
    ASSERT_NE(second.Get(), device.Get());
    const D3D12_RESOURCE_DESC desc = Texture2D(333, 77, DXGI_FORMAT_R10G10B10A2_UNORM, 0);
    UINT64 a = 0, b = 0;
    // Nine subresources are the whole chain of a 333x77 texture. The layout, row and size outputs
    // are optional, so only the total is requested.
    device->GetCopyableFootprints(&desc, 0, 9, 0, nullptr, nullptr, nullptr, &a);
    second->GetCopyableFootprints(&desc, 0, 9, 0, nullptr, nullptr, nullptr, &b);
    EXPECT_EQ(a, b);
    // Rules out two totals that agree merely because neither was written.
    EXPECT_GT(a, 0u);
}

// Each test gets its own fixture object, and with it a fresh queue, command list and fence.
class Copies : public testing::Test {
  protected:
    // Returns tightly packed rows of 4-byte texels, the form WriteTexture takes. The values wrap
    // modulo 256 (index 40 with seed 1 gives 281, stored as 25). Two patterns of the same size
    // differ at every index when their seeds differ, so a texel taken from the wrong texture is
    // noticed.
    static std::vector<uint8_t> Pattern(UINT width, UINT height, uint8_t seed) {
        std::vector<uint8_t> bytes(size_t{width} * height * 4);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + seed);
        return bytes;
    }

    // Must stay declared before m_gpu, whose constructor uses the device; members are initialised
    // in declaration order and destroyed in reverse.
    ComPtr<ID3D12Device> m_device = CreateDevice();
    Gpu m_gpu{m_device.Get()};
};

// Overwrites part of one pattern with a box from another, then checks every texel, so both a
// misplaced box and a write outside it fail the test.
TEST_F(Copies, TextureRegionWithABoxLandsAtTheOffset) {
    constexpr UINT kW = 37, kH = 19;
    auto source =
        CreateTexture(m_device.Get(), kW, kH, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_STATE_COMMON);
    auto destination =
        CreateTexture(m_device.Get(), kW, kH, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_STATE_COMMON);
    const auto a = Pattern(kW, kH, 1);
    const auto b = Pattern(kW, kH, 100);
    WriteTexture(m_gpu, source.Get(), a, D3D12_RESOURCE_STATE_COPY_SOURCE);
    WriteTexture(m_gpu, destination.Get(), b, D3D12_RESOURCE_STATE_COPY_DEST);
    // The order is left, top, front, right, bottom, back, with the last three exclusive: 15x8
    // texels from (5,3). Placed at (7,2) they cover x 7 to 21 and y 2 to 9.
    const D3D12_BOX box = {5, 3, 0, 20, 11, 1};
    D3D12_TEXTURE_COPY_LOCATION dst = {destination.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    D3D12_TEXTURE_COPY_LOCATION src = {source.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    // Taken after both uploads, so that only messages from the copy, the barrier and the readback
    // count.
    const size_t mark = LogMark();
    m_gpu.list()->CopyTextureRegion(&dst, 7, 2, 0, &src, &box);
    // WriteTexture left the destination in COPY_DEST, while ReadTexture copies out of it and
    // records no barrier of its own.
    Transition(m_gpu.list(), destination.Get(), D3D12_RESOURCE_STATE_COPY_DEST,
               D3D12_RESOURCE_STATE_COPY_SOURCE);
    m_gpu.Submit();
    const auto got = ReadTexture(m_gpu, destination.Get());
    EXPECT_EQ(LogSince(mark), "");
    for (UINT y = 0; y < kH; ++y) {
        for (UINT x = 0; x < kW; ++x) {
            const bool copied = x >= 7 && x < 22 && y >= 2 && y < 10;
            // Inside the box the position is mapped back to the source: texel (7,2) expects source
            // texel (5,3), at byte (3 * 37 + 5) * 4 = 464. Outside it, the destination keeps its
            // own texel at the same place.
            const size_t from =
                copied ? (size_t(y - 2 + 3) * kW + (x - 7 + 5)) * 4 : (size_t(y) * kW + x) * 4;
            const auto& expected = copied ? a : b;
            ASSERT_TRUE(std::equal(expected.begin() + from, expected.begin() + from + 4,
                                   got.begin() + (size_t(y) * kW + x) * 4))
                << x << "," << y;
        }
    }
}

// Copies a texture to a place 1024 bytes into a readback buffer, and checks the rows there and the
// byte just before them.
TEST_F(Copies, FootprintAtAnOffsetInsideABiggerBuffer) {
    constexpr UINT kW = 9, kH = 5;
    auto texture =
        CreateTexture(m_device.Get(), kW, kH, DXGI_FORMAT_B8G8R8A8_UNORM, D3D12_RESOURCE_STATE_COMMON);
    const auto pattern = Pattern(kW, kH, 33);
    WriteTexture(m_gpu, texture.Get(), pattern, D3D12_RESOURCE_STATE_COPY_SOURCE);
    const D3D12_RESOURCE_DESC desc = texture->GetDesc();
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint;
    UINT64 total = 0;
    // 1024 is a multiple of the 512 that a placed footprint's offset needs. Since the total
    // excludes this base, the buffer below adds it again: 1024 + (4 * 256 + 36) = 2084 bytes.
    m_device->GetCopyableFootprints(&desc, 0, 1, 1024, &footprint, nullptr, nullptr, &total);
    auto readback =
        CreateBuffer(m_device.Get(), D3D12_HEAP_TYPE_READBACK, 1024 + total, D3D12_RESOURCE_STATE_COPY_DEST);
    D3D12_TEXTURE_COPY_LOCATION dst = {readback.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
    dst.PlacedFootprint = footprint;
    D3D12_TEXTURE_COPY_LOCATION src = {texture.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
    m_gpu.list()->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
    m_gpu.Submit();
    uint8_t* mapped = nullptr;
    ASSERT_EQ(readback->Map(0, nullptr, reinterpret_cast<void**>(&mapped)), S_OK);
    EXPECT_EQ(mapped[1023], 0);  // bytes before the footprint untouched
    // Rows are 36 bytes of data at a pitch of 256, so row 4 is read at 1024 + 4 * 256 = 2048. The
    // padding between rows is not compared.
    for (UINT y = 0; y < kH; ++y) {
        EXPECT_EQ(std::memcmp(mapped + 1024 + y * footprint.Footprint.RowPitch, pattern.data() + y * kW * 4,
                              kW * 4),
                  0)
            << "row " << y;
    }
    readback->Unmap(0, nullptr);
}

// A refused copy is reported through the debug log. Submit still checks the result of Close, so
// the list must also remain closable after the refusal.
TEST_F(Copies, MisalignedFootprintIsRefused) {
    auto texture =
        CreateTexture(m_device.Get(), 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_STATE_COMMON);
    auto upload =
        CreateBuffer(m_device.Get(), D3D12_HEAP_TYPE_UPLOAD, 4096, D3D12_RESOURCE_STATE_GENERIC_READ);
    struct Case {
        UINT64 offset;
        UINT rowPitch;
    };
    // Each case breaks one rule and keeps the other: offset 256 is not a multiple of 512 but has a
    // valid pitch, and pitch 16 is the unpadded width of four texels at a valid offset.
    for (const Case& c : {Case{256, 256}, Case{0, 16}}) {
        D3D12_TEXTURE_COPY_LOCATION dst = {texture.Get(), D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
        D3D12_TEXTURE_COPY_LOCATION src = {upload.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
        src.PlacedFootprint = {c.offset, {DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, 1, c.rowPitch}};
        // A new mark for each case keeps the first case's message from satisfying the second.
        const size_t mark = LogMark();
        m_gpu.list()->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
        m_gpu.Submit();
        EXPECT_THAT(LogSince(mark),
                    testing::HasSubstr("offset aligned to 512 and a row pitch aligned to 256"));
    }
}

TEST_F(Copies, BufferRegionsThroughADefaultBuffer) {
    auto upload = CreateBuffer(m_device.Get(), D3D12_HEAP_TYPE_UPLOAD, 64, D3D12_RESOURCE_STATE_GENERIC_READ);
    auto middle = CreateBuffer(m_device.Get(), D3D12_HEAP_TYPE_DEFAULT, 64, D3D12_RESOURCE_STATE_COMMON);
    auto readback =
        CreateBuffer(m_device.Get(), D3D12_HEAP_TYPE_READBACK, 64, D3D12_RESOURCE_STATE_COPY_DEST);
    uint8_t* data = nullptr;
    ASSERT_EQ(upload->Map(0, nullptr, reinterpret_cast<void**>(&data)), S_OK);
    // Values 1 to 64 contain no zero, so copied bytes can be told from untouched ones.
    for (int i = 0; i < 64; ++i) data[i] = uint8_t(i + 1);
    upload->Unmap(0, nullptr);
    const size_t mark = LogMark();
    // Buffers are promoted out of COMMON by use and decay back after each ExecuteCommandLists.
    m_gpu.list()->CopyBufferRegion(middle.Get(), 8, upload.Get(), 0, 32);
    m_gpu.Submit();
    // Sent in a second submission so that the middle buffer, written as a copy destination, has
    // decayed to COMMON and can be promoted to a copy source. Within a single list this would need
    // a barrier.
    m_gpu.list()->CopyBufferRegion(readback.Get(), 0, middle.Get(), 0, 64);
    m_gpu.Submit();
    EXPECT_EQ(LogSince(mark), "");
    ASSERT_EQ(readback->Map(0, nullptr, reinterpret_cast<void**>(&data)), S_OK);
    // Bytes 8 to 39 hold the first 32 upload values: byte 8 is 1 and byte 39 is 32. The rest of
    // the middle buffer was never written and must read as zero.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(data[i], (i >= 8 && i < 40) ? i - 7 : 0) << i;
    readback->Unmap(0, nullptr);
}

}  // namespace
}  // namespace d3d12test
