/*
 * Decides what a loaded image will become before any pixel is read: its size, WIC and DXGI
 * formats, row pitch and total bytes. PlanTexture drives the work, calling TargetSize for the
 * dimensions, the format tables for the layout and FrameIsSRGB for the colour space. The byte
 * counts come last, since they need both the target size and the final bits per pixel.
 * ProducePixels later compares the plan's source and target fields to choose its route.
 */
#include "render/TexturePlan.h"

#include "render/TextureFormat.h"
#include "render/WICTextureLoader12.h"

#include <propidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>

using Microsoft::WRL::ComPtr;

namespace texture {
namespace {

constexpr uint32_t kGamma22 = 45455;  // PNG stores gamma x 100000; 1/2.2

// Keep the aspect ratio, longer side = maxsize; float32 and truncation, as the loader computes it.
void FitMaxSize(UINT width, UINT height, UINT maxsize, UINT* tw, UINT* th) {
    // With a limit of 2048, 4000x3000 has aspect 0.75 and becomes 2048x1536. The floor of 1 below
    // matters for thin images: 10000x1 would otherwise truncate to a height of 0.
    const float aspect = static_cast<float>(height) / static_cast<float>(width);
    if (width > height) {
        *tw = maxsize;
        *th = std::max<UINT>(1, static_cast<UINT>(static_cast<float>(maxsize) * aspect));
    } else {
        *th = maxsize;
        *tw = std::max<UINT>(1, static_cast<UINT>(static_cast<float>(maxsize) / aspect));
    }
}

// Powers of two on both sides, the longer one as large as fits, the other closest to the aspect.
void FitPowerOfTwo(UINT width, UINT height, UINT maxsize, UINT* tw, UINT* th) {
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Tries maxsize and its halvings for the free side and keeps the one whose width/height ratio
    // is nearest. Sizes run downwards and the comparison is strict, so a tie keeps the larger.
    const auto best = [&](UINT fixed, bool fixedIsWidth) {
        UINT choice = maxsize;
        float bestScore = INFINITY;
        for (UINT y = maxsize; y > 0; y >>= 1) {
            const float ratio = fixedIsWidth ? float(fixed) / float(y) : float(y) / float(fixed);
            const float score = std::fabs(ratio - aspect);
            if (score < bestScore)
                bestScore = score, choice = y;
        }
        return choice;
    };
    // For 1000x600 with a limit of 2048, x halves to 512; the ratio wanted is 1.67, and 256 (ratio
    // 2) beats 512 (ratio 1), giving 512x256.
    if (width > height) {
        UINT x = maxsize;
        while (x > 1 && x > width) x >>= 1;
        *tw = x;
        *th = best(x, true);
    } else {
        UINT y = maxsize;
        while (y > 1 && y > height) y >>= 1;
        *th = y;
        *tw = best(y, false);
    }
}

// An entry of another type counts as absent and leaves *value alone. The variant is cleared on
// both paths because it may own memory whatever its type.
bool QueryNumber(IWICMetadataQueryReader* reader, const wchar_t* name, VARTYPE type, uint32_t* value) {
    PROPVARIANT v;
    PropVariantInit(&v);
    const bool found = SUCCEEDED(reader->GetMetadataByName(name, &v)) && v.vt == type;
    if (found)
        *value = type == VT_UI1 ? v.bVal : type == VT_UI2 ? v.uiVal : v.ulVal;
    PropVariantClear(&v);
    return found;
}

}  // namespace

void TargetSize(UINT width, UINT height, size_t maxsize, unsigned int loadFlags, UINT* targetWidth,
                UINT* targetHeight) {
    // Zero means the default limit. PlanTexture has already refused values that would not fit in a
    // UINT.
    const UINT limit = static_cast<UINT>(maxsize ? maxsize : kMaxTextureSide);
    *targetWidth = width;
    *targetHeight = height;
    if (loadFlags & DirectX::WIC_LOADER_FIT_POW2) {
        FitPowerOfTwo(width, height, limit, targetWidth, targetHeight);
    } else if (width > limit || height > limit) {
        FitMaxSize(width, height, limit, targetWidth, targetHeight);
    }
    // Runs last, on sides already within the limit. The image is stretched, not padded: 1024x512
    // becomes 1024x1024.
    if (loadFlags & DirectX::WIC_LOADER_MAKE_SQUARE) {
        *targetWidth = *targetHeight = std::max(*targetWidth, *targetHeight);
    }
}

bool FrameIsSRGB(IWICBitmapFrameDecode* frame, unsigned int loadFlags) {
    const bool fallback = loadFlags & DirectX::WIC_LOADER_SRGB_DEFAULT;
    // Without a metadata reader (BMP) the answer is no, whatever the fallback says.
    ComPtr<IWICMetadataQueryReader> reader;
    if (FAILED(frame->GetMetadataQueryReader(reader.GetAddressOf())))
        return false;
    GUID container;
    if (FAILED(reader->GetContainerFormat(&container)))
        return false;
    uint32_t value = 0;
    if (container == GUID_ContainerFormatPng) {
        // The sRGB entry settles it whatever its intent value. Failing that, a gamma entry decides
        // by exact match, so another gamma means no even when the fallback is yes.
        if (QueryNumber(reader.Get(), L"/sRGB/RenderingIntent", VT_UI1, &value))
            return true;
        if (QueryNumber(reader.Get(), L"/gAMA/ImageGamma", VT_UI4, &value))
            return value == kGamma22;
        return fallback;
    }
    if (QueryNumber(reader.Get(), L"System.Image.ColorSpace", VT_UI2, &value))
        return value == 1;
    return fallback;
}

HRESULT PlanTexture(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, size_t maxsize,
                    unsigned int loadFlags, TexturePlan* plan) {
    plan->frame = frame;
    HRESULT hr = frame->GetSize(&plan->width, &plan->height);
    if (FAILED(hr))
        return hr;
    // Must come before TargetSize, which narrows maxsize to a UINT.
    if (maxsize > UINT32_MAX)
        return E_INVALIDARG;
    TargetSize(plan->width, plan->height, maxsize, loadFlags, &plan->targetWidth, &plan->targetHeight);

    hr = frame->GetPixelFormat(&plan->sourceFormat);
    if (FAILED(hr))
        return hr;
    // Equal source and convert formats are how ProducePixels knows that no conversion is needed.
    plan->convertFormat = plan->sourceFormat;
    plan->format = DxgiFormatOf(plan->sourceFormat);
    if (plan->format != DXGI_FORMAT_UNKNOWN) {
        plan->bitsPerPixel = BitsPerPixel(factory, plan->sourceFormat);
    } else {
        if (!NearestConvertible(plan->sourceFormat, &plan->convertFormat))
            return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
        plan->format = DxgiFormatOf(plan->convertFormat);
        plan->bitsPerPixel = BitsPerPixel(factory, plan->convertFormat);
    }
    // Overrides the lookup but does not replace it: a source format found in neither table has
    // already failed above.
    if (loadFlags & DirectX::WIC_LOADER_FORCE_RGBA32) {
        plan->convertFormat = GUID_WICPixelFormat32bppRGBA;
        plan->format = DXGI_FORMAT_R8G8B8A8_UNORM;
        plan->bitsPerPixel = 32;
    }
    if (plan->bitsPerPixel == 0)
        return E_FAIL;

    // Forcing wins over ignoring, and the metadata is read only when neither flag is set.
    if ((loadFlags & DirectX::WIC_LOADER_FORCE_SRGB) ||
        (!(loadFlags & DirectX::WIC_LOADER_IGNORE_SRGB) && FrameIsSRGB(frame, loadFlags))) {
        plan->format = MakeSRGB(plan->format);
    }

    plan->rowPitch = (uint64_t(plan->targetWidth) * plan->bitsPerPixel + 7u) / 8u;
    plan->imageSize = plan->rowPitch * plan->targetHeight;
    // WIC's CopyPixels takes both figures as UINT. 16384x16384 at 128 bits has a pitch of 262144
    // and needs 4294967296 bytes, one more than UINT32_MAX.
    if (plan->rowPitch > UINT32_MAX || plan->imageSize > UINT32_MAX)
        return HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);
    return S_OK;
}

}  // namespace texture
