// libFuzzer target over the imaging component's decoders and the texture loader's decode and
// convert steps: any bytes go in through a memory stream; every frame's header, metadata and pixels
// are read, and the loader plans and produces the first frame's texture pixels (with a small size
// limit, so large claims exercise the scaler instead of the allocator).
#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/TextureConvert.h"
#include "render/TexturePlan.h"
#include "render/TextureFormat.h"
#include "render/WICTextureLoader12.h"

using Microsoft::WRL::ComPtr;

namespace {

// Pixels decoded per frame at most; larger frames are read in a band of rows.
constexpr uint64_t kMaxFrameBytes = 64u << 20;
constexpr size_t kMaxTextureSide = 512;
// Source pixels the loader may scale per input. Scaling reads every source pixel, so a small file
// claiming a huge picture (run-length or early-ending data) would spend minutes decoding padding.
constexpr uint64_t kMaxScaledPixels = 16u << 20;

IWICImagingFactory* Factory() {
    static IWICImagingFactory* factory = [] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IWICImagingFactory* made = nullptr;
        CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                         __uuidof(IWICImagingFactory), reinterpret_cast<void**>(&made));
        return made;
    }();
    return factory;
}

void ReadFrame(IWICBitmapFrameDecode* frame) {
    UINT width = 0, height = 0;
    WICPixelFormatGUID format;
    if (FAILED(frame->GetSize(&width, &height)) || FAILED(frame->GetPixelFormat(&format)))
        return;
    ComPtr<IWICMetadataQueryReader> reader;
    if (SUCCEEDED(frame->GetMetadataQueryReader(&reader))) {
        PROPVARIANT value;
        PropVariantInit(&value);
        for (const wchar_t* name :
             {L"/sRGB/RenderingIntent", L"/gAMA/ImageGamma", L"System.Image.ColorSpace"}) {
            reader->GetMetadataByName(name, &value);
            PropVariantClear(&value);
        }
    }
    const size_t bits = texture::BitsPerPixel(Factory(), format);
    if (bits == 0)
        return;
    const uint64_t stride = (uint64_t(width) * bits + 7) / 8;
    if (stride == 0 || stride > kMaxFrameBytes)
        return;
    const UINT rows = static_cast<UINT>(std::min<uint64_t>(height, kMaxFrameBytes / stride));
    std::vector<uint8_t> pixels(stride * rows);
    const WICRect band = {0, 0, INT(width), INT(rows)};
    frame->CopyPixels(&band, UINT(stride), UINT(pixels.size()), pixels.data());
    // A narrower rectangle starting mid-row takes the bit-shifting path.
    if (width > 3 && rows > 0) {
        const WICRect part = {1, 0, INT(width - 2), 1};
        frame->CopyPixels(&part, UINT(stride), UINT(stride), pixels.data());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || !Factory())
        return 0;
    ComPtr<IWICStream> stream;
    if (FAILED(Factory()->CreateStream(&stream)))
        return 0;
    if (FAILED(stream->InitializeFromMemory(const_cast<uint8_t*>(data), DWORD(size))))
        return 0;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(Factory()->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                  &decoder)))
        return 0;
    UINT frames = 0;
    decoder->GetFrameCount(&frames);
    for (UINT i = 0; i < std::min(frames, 3u); ++i) {
        ComPtr<IWICBitmapFrameDecode> frame;
        if (SUCCEEDED(decoder->GetFrame(i, &frame)))
            ReadFrame(frame.Get());
    }

    // The loader's own steps, with the last input byte choosing the load flags.
    ComPtr<IWICBitmapFrameDecode> first;
    if (FAILED(decoder->GetFrame(0, &first)))
        return 0;
    texture::TexturePlan plan;
    const unsigned int flags =
        data[size - 1] & (DirectX::WIC_LOADER_FORCE_SRGB | DirectX::WIC_LOADER_FIT_POW2 |
                          DirectX::WIC_LOADER_MAKE_SQUARE | DirectX::WIC_LOADER_FORCE_RGBA32);
    if (FAILED(texture::PlanTexture(Factory(), first.Get(), kMaxTextureSide, flags, &plan)))
        return 0;
    if (uint64_t(plan.width) * plan.height > kMaxScaledPixels)
        return 0;
    std::unique_ptr<uint8_t[]> pixels;
    texture::ProducePixels(Factory(), plan, &pixels);
    return 0;
}
