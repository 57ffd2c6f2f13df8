// The texture a load creates (description, heap, debug name), its first frame of multi-frame files,
// the memory entry point, and the upload of the decoded pixels through the software device.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3dx12.h>
#include <dxguids/dxguids.h>
#include <sw_driver.h>
#include <sys/stat.h>

#include <cstring>

#include "unit/loader/LoaderTestSupport.h"
#include "unit/wic/WicTestSupport.h"

namespace {

using loadertest::ComPtr;
using loadertest::Load;
using loadertest::TempPath;

// Reads the name in two calls, the first with a null buffer to learn the size. A resource without
// a name gives an empty string.
std::wstring DebugName(ID3D12Resource* resource) {
    UINT size = 0;
    if (FAILED(resource->GetPrivateData(WKPDID_D3DDebugObjectNameW, &size, nullptr)) || size == 0)
        return L"";
    // The reported size is in bytes, so it is divided down to characters. Trailing nulls are
    // stripped afterwards, so the result is the same whether or not the terminator was stored with
    // the name.
    std::wstring name(size / sizeof(wchar_t), L'\0');
    resource->GetPrivateData(WKPDID_D3DDebugObjectNameW, &size, name.data());
    while (!name.empty() && name.back() == L'\0') name.pop_back();
    return name;
}

// Writes ImageMagick's built-in 70x46 rose as 8-bit RGBA. Leaving out the ancillary chunks keeps
// gamma and colour space hints from influencing the format the loader picks; the tests expect
// plain UNORM, not sRGB.
std::string MakeRose(const std::string& file) {
    wictest::MagickMake({"rose:", "-define", "png:exclude-chunk=all", "PNG32:" + file});
    return file;
}

TEST(LoaderTextureTest, IsACommittedDefaultHeapTextureOfOneMip) {
    SKIP_WITHOUT_MAGICK();
    const loadertest::Loaded loaded = Load(MakeRose(TempPath("rose.png")));
    // Fatal on failure, because the lines below dereference the texture.
    ASSERT_EQ(loaded.hr, S_OK);
    const D3D12_RESOURCE_DESC desc = loaded.texture->GetDesc();
    EXPECT_EQ(desc.Dimension, D3D12_RESOURCE_DIMENSION_TEXTURE2D);
    EXPECT_EQ(desc.Width, 70u);
    EXPECT_EQ(desc.Height, 46u);
    EXPECT_EQ(desc.DepthOrArraySize, 1);
    EXPECT_EQ(desc.MipLevels, 1);
    // Blue comes first here, unlike the GIF and TIFF frames further down, which arrive as RGBA.
    EXPECT_EQ(desc.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(desc.SampleDesc.Count, 1u);
    EXPECT_EQ(desc.Layout, D3D12_TEXTURE_LAYOUT_UNKNOWN);
    EXPECT_EQ(desc.Flags, D3D12_RESOURCE_FLAG_NONE);
    D3D12_HEAP_PROPERTIES heap{};
    D3D12_HEAP_FLAGS flags;
    ASSERT_EQ(loaded.texture->GetHeapProperties(&heap, &flags), S_OK);
    EXPECT_EQ(heap.Type, D3D12_HEAP_TYPE_DEFAULT);
    EXPECT_EQ(flags, D3D12_HEAP_FLAG_NONE);
    // Tight rows, top row first.
    EXPECT_EQ(loaded.subresource.pData, loaded.pixels.get());
    // 280 bytes per row and 12880 for the image, with no padding. Code that walks the pixels as
    // one run depends on this.
    EXPECT_EQ(loaded.subresource.RowPitch, 70 * 4);
    EXPECT_EQ(loaded.subresource.SlicePitch, 70 * 4 * 46);
}

TEST(LoaderTextureTest, MipFlagsAskForTheFullChain) {
    SKIP_WITHOUT_MAGICK();
    const loadertest::Loaded loaded =
        Load(MakeRose(TempPath("rose_mips.png")), 0, DirectX::WIC_LOADER_MIP_RESERVE);
    ASSERT_EQ(loaded.hr, S_OK);
    // The width halves as 70, 35, 17, 8, 4, 2, 1, which makes seven levels; the height reaches 1
    // one level earlier and stays there.
    EXPECT_EQ(loaded.texture->GetDesc().MipLevels, 7);  // 70x46 down to 1x1
}

// The debug name is what follows the last separator; Windows separates with both '\' and '/'.
TEST(LoaderTextureTest, DebugNameIsTheFileName) {
    SKIP_WITHOUT_MAGICK();
    const std::string dir = TempPath("names");
    // TempPath only builds a path, so the folder itself has to be made before a file can be
    // written into it.
    mkdir(dir.c_str(), 0700);
    struct {
        std::string path;
        const wchar_t* expected;
    } const cases[] = {
        {dir + "/photo.png", L"photo.png"},
        {dir + "/sub\\picture.png", L"picture.png"},  // a backslash in a Linux file name
    };
    // The second case needs no sub folder: Linux takes the backslash as an ordinary character, so
    // the file lies directly in dir while the loader still splits its name there.
    for (const auto& c : cases) {
        MakeRose(c.path);
        const loadertest::Loaded loaded = Load(c.path);
        ASSERT_EQ(loaded.hr, S_OK) << c.path;
        EXPECT_EQ(DebugName(loaded.texture.Get()), c.expected) << c.path;
    }
}

// Only the first frame or page is shown.
TEST(LoaderTextureTest, MultiFrameFilesGiveTheirFirstFrame) {
    SKIP_WITHOUT_MAGICK();
    // Each entry doubles as ImageMagick's format prefix, and its first letter selects the file
    // extension.
    for (const char* output : {"GIF:", "TIFF:"}) {
        const std::string file = TempPath(std::string("frames.") + (output[0] == 'G' ? "gif" : "tif"));
        // Three single-colour 6x4 images in one file, red first, so a loader that took the blue or
        // green frame would show it in the first pixel.
        wictest::MagickMake(
            {"-size", "6x4", "xc:#FF0000", "xc:#0000FF", "xc:#00FF00", "-depth", "8", output + file});
        // Checks through the decoder that the file really holds three frames. If ImageMagick had
        // written just one, the colour test below would pass without proving anything.
        ComPtr<IWICBitmapDecoder> decoder;
        const std::wstring wide(file.begin(), file.end());
        ASSERT_EQ(wictest::Factory()->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                                                WICDecodeMetadataCacheOnDemand, &decoder),
                  S_OK);
        UINT frames = 0;
        decoder->GetFrameCount(&frames);
        EXPECT_EQ(frames, 3u) << output;

        const loadertest::Loaded loaded = Load(file);
        ASSERT_EQ(loaded.hr, S_OK) << output;
        // Walks all 24 pixels at four bytes each, relying on tight rows. Alpha is not compared.
        for (size_t i = 0; i < 6 * 4; ++i) {
            const uint8_t* p = loaded.pixels.get() + i * 4;
            ASSERT_EQ(p[0], 255) << output;  // R of R8G8B8A8: every pixel red
            ASSERT_EQ(p[1], 0) << output;
            ASSERT_EQ(p[2], 0) << output;
        }
    }
}

TEST(LoaderTextureTest, MemoryEntryPointDecodesTheSameAndNamesItself) {
    SKIP_WITHOUT_MAGICK();
    const std::string file = MakeRose(TempPath("rose_memory.png"));
    const std::vector<uint8_t> bytes = wictest::ReadBytes(file);
    // The file load serves as the reference for format and pixels, since both entry points are
    // given the same bytes.
    const loadertest::Loaded fromFile = Load(file);
    ComPtr<ID3D12Resource> texture;
    std::unique_ptr<uint8_t[]> pixels;
    D3D12_SUBRESOURCE_DATA subresource{};
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    ASSERT_EQ(DirectX::LoadWICTextureFromMemoryEx(loadertest::Device(), bytes.data(), bytes.size(), 0,
                                                  D3D12_RESOURCE_FLAG_NONE, DirectX::WIC_LOADER_DEFAULT,
                                                  &texture, pixels, subresource, &format),
              S_OK);
    EXPECT_EQ(format, fromFile.format);
    // Compares the whole image at once, which works because the formats match and the rows are
    // tight.
    EXPECT_EQ(std::memcmp(pixels.get(), fromFile.pixels.get(), size_t(fromFile.subresource.SlicePitch)), 0);
    // Bytes in memory have no file name to take, so this entry point uses a fixed one.
    EXPECT_EQ(DebugName(texture.Get()), L"WICTextureLoader");
    // An empty buffer must be refused. The call reuses the output variables, and taking the
    // address of the ComPtr releases the texture it held, so it has to come after the checks on
    // the first load.
    EXPECT_EQ(DirectX::LoadWICTextureFromMemoryEx(loadertest::Device(), bytes.data(), 0, 0,
                                                  D3D12_RESOURCE_FLAG_NONE, 0, &texture, pixels, subresource),
              E_FAIL);
}

// What the image renderer does with a load: upload through an upload buffer, copy, barrier to the
// pixel-shader state. The texture then holds the decoded pixels.
TEST(LoaderTextureTest, UploadedTextureHoldsTheDecodedPixels) {
    SKIP_WITHOUT_MAGICK();
    const loadertest::Loaded loaded = Load(MakeRose(TempPath("rose_upload.png")));
    ASSERT_EQ(loaded.hr, S_OK);
    ID3D12Device* device = loadertest::Device();

    // More than the 12880 bytes of pixels: Direct3D 12 wants buffer rows at multiples of 256 bytes
    // for texture copies, so a row of 280 takes 512.
    const UINT64 uploadSize = GetRequiredIntermediateSize(loaded.texture.Get(), 0, 1);
    const CD3DX12_HEAP_PROPERTIES uploadHeap(D3D12_HEAP_TYPE_UPLOAD);
    const CD3DX12_RESOURCE_DESC bufferDesc = CD3DX12_RESOURCE_DESC::Buffer(uploadSize);
    ComPtr<ID3D12Resource> upload;
    // Resources on an upload heap have to start in GENERIC_READ and stay there, so the buffer gets
    // no barrier later.
    ASSERT_EQ(
        device->CreateCommittedResource(&uploadHeap, D3D12_HEAP_FLAG_NONE, &bufferDesc,
                                        D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&upload)),
        S_OK);
    // A zeroed description means a direct queue, the type that the allocator and the list below
    // are created with.
    D3D12_COMMAND_QUEUE_DESC queueDesc{};
    ComPtr<ID3D12CommandQueue> queue;
    ComPtr<ID3D12CommandAllocator> allocator;
    ComPtr<ID3D12GraphicsCommandList> list;
    ComPtr<ID3D12Fence> fence;
    ASSERT_EQ(device->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue)), S_OK);
    ASSERT_EQ(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)), S_OK);
    // A new command list is already open for recording, so no Reset is needed before the first
    // command.
    ASSERT_EQ(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                        IID_PPV_ARGS(&list)),
              S_OK);
    ASSERT_EQ(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), S_OK);

    D3D12_SUBRESOURCE_DATA data = loaded.subresource;
    // Copies the rows into the upload buffer at once but only records the copy to the texture. The
    // buffer must therefore stay alive until the fence has been reached.
    UpdateSubresources(list.Get(), loaded.texture.Get(), upload.Get(), 0, 0, 1, &data);
    // The before state has to be the one the texture is really in: the loader hands it over ready
    // as a copy destination, and the copy just recorded needs that state too.
    const CD3DX12_RESOURCE_BARRIER barrier = CD3DX12_RESOURCE_BARRIER::Transition(
        loaded.texture.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    list->ResourceBarrier(1, &barrier);
    // A list must be closed before it can be executed, and Close also reports errors made while
    // recording.
    ASSERT_EQ(list->Close(), S_OK);
    ID3D12CommandList* lists[] = {list.Get()};
    queue->ExecuteCommandLists(1, lists);
    // Queued behind the list, so the fence reaches 1 only when the copy and the barrier have
    // finished.
    ASSERT_EQ(queue->Signal(fence.Get(), 1), S_OK);
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(fence->SetEventOnCompletion(1, done), S_OK);
    // Waits at most ten seconds, so a stuck queue fails the test instead of hanging it.
    ASSERT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
    CloseHandle(done);

    SwPixels pixels{};
    // Reading directly is only meaningful after the wait above; before it the copy might still be
    // under way.
    ASSERT_EQ(SwLockPixels(loaded.texture.Get(), &pixels), S_OK);
    // Compared row by row because the texture's own pitch may be wider than the loader's 280
    // bytes, and padding bytes carry no image data.
    for (UINT y = 0; y < loaded.height; ++y) {
        ASSERT_EQ(std::memcmp(static_cast<const uint8_t*>(pixels.data) + size_t(y) * pixels.rowPitch,
                              loaded.pixels.get() + size_t(y) * loaded.subresource.RowPitch,
                              size_t(loaded.subresource.RowPitch)),
                  0)
            << "row " << y;
    }
    // Ends the access begun by SwLockPixels, while the texture is still held by loaded.
    SwUnlockPixels(loaded.texture.Get());
}

}  // namespace
