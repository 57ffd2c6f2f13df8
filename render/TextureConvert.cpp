/*
 * Turns a finished TexturePlan into one buffer of pixels. ProducePixels allocates plan.imageSize
 * bytes and picks a route: a size change goes to ScaleThenConvert, equal formats copy straight
 * from the frame, and the rest goes to Convert. ScaleThenConvert passes its scaler on to Convert
 * when the format still differs. WIC objects are linked as sources of one another, and the last
 * one's CopyPixels pulls the rows through the chain. The plan must come from a successful
 * PlanTexture, whose size limits the casts rely on.
 */
#include "render/TextureConvert.h"

#include <wrl/client.h>

#include <new>

using Microsoft::WRL::ComPtr;

namespace texture {
namespace {

HRESULT Convert(IWICImagingFactory* factory, IWICBitmapSource* source, const WICPixelFormatGUID& sourceFormat,
                const TexturePlan& plan, BYTE* pixels) {
    ComPtr<IWICFormatConverter> converter;
    HRESULT hr = factory->CreateFormatConverter(converter.GetAddressOf());
    if (FAILED(hr))
        return hr;
    BOOL canConvert = FALSE;
    // CanConvert can succeed and still answer FALSE, so both outcomes are tested; either one gives
    // E_UNEXPECTED, and the call's own failure code is not passed on.
    hr = converter->CanConvert(sourceFormat, plan.convertFormat, &canConvert);
    if (FAILED(hr) || !canConvert)
        return E_UNEXPECTED;
    // No palette is supplied because the formats a plan converts to are not indexed.
    hr = converter->Initialize(source, plan.convertFormat, WICBitmapDitherTypeErrorDiffusion, nullptr, 0.0,
                               WICBitmapPaletteTypeMedianCut);
    if (FAILED(hr))
        return hr;
    // A null rectangle means the whole image. The casts lose nothing, since PlanTexture refuses a
    // pitch or size above UINT32_MAX.
    return converter->CopyPixels(nullptr, static_cast<UINT>(plan.rowPitch), static_cast<UINT>(plan.imageSize),
                                 pixels);
}

// Scaling happens in the decoder's own format; a converter follows when the scaler's format is not
// the one wanted (the scaler may report another format than its source).
HRESULT ScaleThenConvert(IWICImagingFactory* factory, const TexturePlan& plan, BYTE* pixels) {
    ComPtr<IWICBitmapScaler> scaler;
    HRESULT hr = factory->CreateBitmapScaler(scaler.GetAddressOf());
    if (FAILED(hr))
        return hr;
    hr = scaler->Initialize(plan.frame, plan.targetWidth, plan.targetHeight, WICBitmapInterpolationModeFant);
    if (FAILED(hr))
        return hr;
    WICPixelFormatGUID scaled;
    hr = scaler->GetPixelFormat(&scaled);
    if (FAILED(hr))
        return hr;
    if (scaled == plan.convertFormat)
        return scaler->CopyPixels(nullptr, static_cast<UINT>(plan.rowPitch),
                                  static_cast<UINT>(plan.imageSize), pixels);
    return Convert(factory, scaler.Get(), scaled, plan, pixels);
}

}  // namespace

HRESULT ProducePixels(IWICImagingFactory* factory, const TexturePlan& plan,
                      std::unique_ptr<uint8_t[]>* pixels) {
    // new[] without initialisation: pages become real only as rows are written.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[plan.imageSize]);
    if (!buffer)
        return E_OUTOFMEMORY;
    HRESULT hr;
    // Size is tested before format because the scaling route also settles the format, while the
    // two routes below keep the frame's size.
    if (plan.targetWidth != plan.width || plan.targetHeight != plan.height) {
        hr = ScaleThenConvert(factory, plan, buffer.get());
    } else if (plan.convertFormat == plan.sourceFormat) {
        hr = plan.frame->CopyPixels(nullptr, static_cast<UINT>(plan.rowPitch),
                                    static_cast<UINT>(plan.imageSize), buffer.get());
    } else {
        hr = Convert(factory, plan.frame, plan.sourceFormat, plan, buffer.get());
    }
    // On failure the buffer is freed here and *pixels keeps its old value, so the caller does not
    // see a half-filled image.
    if (FAILED(hr))
        return hr;
    *pixels = std::move(buffer);
    return S_OK;
}

}  // namespace texture
