/*
 * Answers the format questions PlanTexture asks while it lays out a texture. A WIC format is first
 * looked up in kDirect; if it is not there, kConvert names a replacement, which is then looked up
 * in kDirect in its turn. MakeSRGB changes only the DXGI side of the result, and BitsPerPixel asks
 * WIC for the size that the row pitch is computed from. The tables are constant and the functions
 * keep no state, so the order that matters is the caller's.
 */
#include "render/TextureFormat.h"

#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace texture {
namespace {

// One WIC format and the DXGI format that reads the same bytes. The GUID is held by address, so a
// lookup has to dereference it and compare values.
struct DirectEntry {
    const GUID* wic;
    DXGI_FORMAT dxgi;
};

// Searched in order; memory layouts match byte for byte, so these need no conversion.
const DirectEntry kDirect[] = {
    {&GUID_WICPixelFormat128bppRGBAFloat, DXGI_FORMAT_R32G32B32A32_FLOAT},
    {&GUID_WICPixelFormat64bppRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT},
    {&GUID_WICPixelFormat64bppRGBA, DXGI_FORMAT_R16G16B16A16_UNORM},
    {&GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM},
    {&GUID_WICPixelFormat32bppBGRA, DXGI_FORMAT_B8G8R8A8_UNORM},
    {&GUID_WICPixelFormat32bppBGR, DXGI_FORMAT_B8G8R8X8_UNORM},
    {&GUID_WICPixelFormat32bppRGBA1010102XR, DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM},
    {&GUID_WICPixelFormat32bppRGBA1010102, DXGI_FORMAT_R10G10B10A2_UNORM},
    {&GUID_WICPixelFormat16bppBGRA5551, DXGI_FORMAT_B5G5R5A1_UNORM},
    {&GUID_WICPixelFormat16bppBGR565, DXGI_FORMAT_B5G6R5_UNORM},
    {&GUID_WICPixelFormat32bppGrayFloat, DXGI_FORMAT_R32_FLOAT},
    {&GUID_WICPixelFormat16bppGrayHalf, DXGI_FORMAT_R16_FLOAT},
    {&GUID_WICPixelFormat16bppGray, DXGI_FORMAT_R16_UNORM},
    {&GUID_WICPixelFormat8bppGray, DXGI_FORMAT_R8_UNORM},
    {&GUID_WICPixelFormat8bppAlpha, DXGI_FORMAT_A8_UNORM},
    {&GUID_WICPixelFormat96bppRGBFloat, DXGI_FORMAT_R32G32B32_FLOAT},
};

// One conversion step: pixels in `source` are to be converted to `target` before upload.
struct ConvertEntry {
    const GUID* source;
    const GUID* target;
};

// Each target must also be a row of kDirect, because PlanTexture looks its DXGI format up without
// testing for DXGI_FORMAT_UNKNOWN. For example, 24bppBGR has no twin, so it becomes 32bppRGBA,
// which kDirect maps to R8G8B8A8_UNORM. No source here appears in kDirect, so the order of the two
// lookups never hides a row. Premultiplied formats go to straight-alpha ones, and indexed ones are
// expanded to full colour.
const ConvertEntry kConvert[] = {
    {&GUID_WICPixelFormatBlackWhite, &GUID_WICPixelFormat8bppGray},
    {&GUID_WICPixelFormat1bppIndexed, &GUID_WICPixelFormat32bppRGBA},
    {&GUID_WICPixelFormat2bppIndexed, &GUID_WICPixelFormat32bppRGBA},
    {&GUID_WICPixelFormat4bppIndexed, &GUID_WICPixelFormat32bppRGBA},
    {&GUID_WICPixelFormat8bppIndexed, &GUID_WICPixelFormat32bppRGBA},
    {&GUID_WICPixelFormat2bppGray, &GUID_WICPixelFormat8bppGray},
    {&GUID_WICPixelFormat4bppGray, &GUID_WICPixelFormat8bppGray},
    {&GUID_WICPixelFormat16bppGrayFixedPoint, &GUID_WICPixelFormat16bppGrayHalf},
    {&GUID_WICPixelFormat32bppGrayFixedPoint, &GUID_WICPixelFormat32bppGrayFloat},
    {&GUID_WICPixelFormat16bppBGR555, &GUID_WICPixelFormat16bppBGRA5551},
    {&GUID_WICPixelFormat32bppBGR101010, &GUID_WICPixelFormat32bppRGBA1010102},
    {&GUID_WICPixelFormat24bppBGR, &GUID_WICPixelFormat32bppRGBA},
    {&GUID_WICPixelFormat24bppRGB, &GUID_WICPixelFormat32bppRGBA},
    {&GUID_WICPixelFormat32bppPBGRA, &GUID_WICPixelFormat32bppRGBA},
    {&GUID_WICPixelFormat32bppPRGBA, &GUID_WICPixelFormat32bppRGBA},
    {&GUID_WICPixelFormat48bppRGB, &GUID_WICPixelFormat64bppRGBA},
    {&GUID_WICPixelFormat48bppBGR, &GUID_WICPixelFormat64bppRGBA},
    {&GUID_WICPixelFormat64bppBGRA, &GUID_WICPixelFormat64bppRGBA},
    {&GUID_WICPixelFormat64bppPRGBA, &GUID_WICPixelFormat64bppRGBA},
    {&GUID_WICPixelFormat64bppPBGRA, &GUID_WICPixelFormat64bppRGBA},
    {&GUID_WICPixelFormat48bppRGBFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf},
    {&GUID_WICPixelFormat48bppBGRFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf},
    {&GUID_WICPixelFormat64bppRGBAFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf},
    {&GUID_WICPixelFormat64bppBGRAFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf},
    {&GUID_WICPixelFormat64bppRGBFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf},
    {&GUID_WICPixelFormat64bppRGBHalf, &GUID_WICPixelFormat64bppRGBAHalf},
    {&GUID_WICPixelFormat48bppRGBHalf, &GUID_WICPixelFormat64bppRGBAHalf},
    {&GUID_WICPixelFormat128bppPRGBAFloat, &GUID_WICPixelFormat128bppRGBAFloat},
    {&GUID_WICPixelFormat128bppRGBFloat, &GUID_WICPixelFormat128bppRGBAFloat},
    {&GUID_WICPixelFormat128bppRGBAFixedPoint, &GUID_WICPixelFormat128bppRGBAFloat},
    {&GUID_WICPixelFormat128bppRGBFixedPoint, &GUID_WICPixelFormat128bppRGBAFloat},
    {&GUID_WICPixelFormat32bppRGBE, &GUID_WICPixelFormat128bppRGBAFloat},
    {&GUID_WICPixelFormat32bppCMYK, &GUID_WICPixelFormat32bppRGBA},
    {&GUID_WICPixelFormat64bppCMYK, &GUID_WICPixelFormat64bppRGBA},
    {&GUID_WICPixelFormat40bppCMYKAlpha, &GUID_WICPixelFormat32bppRGBA},
    {&GUID_WICPixelFormat80bppCMYKAlpha, &GUID_WICPixelFormat64bppRGBA},
    {&GUID_WICPixelFormat32bppRGB, &GUID_WICPixelFormat32bppRGBA},
    {&GUID_WICPixelFormat64bppRGB, &GUID_WICPixelFormat64bppRGBA},
    {&GUID_WICPixelFormat64bppPRGBAHalf, &GUID_WICPixelFormat64bppRGBAHalf},
    {&GUID_WICPixelFormat96bppRGBFixedPoint, &GUID_WICPixelFormat96bppRGBFloat},
};

}  // namespace

// A linear scan that returns the first match. DXGI_FORMAT_UNKNOWN is an expected answer, not an
// error: it sends PlanTexture on to NearestConvertible.
DXGI_FORMAT DxgiFormatOf(const WICPixelFormatGUID& format) {
    for (const DirectEntry& entry : kDirect) {
        if (*entry.wic == format)
            return entry.dxgi;
    }
    return DXGI_FORMAT_UNKNOWN;
}

// Takes a single step through kConvert and does not follow chains, which is enough while every
// target has a DXGI twin. When there is no match *target is left as it was, and PlanTexture then
// gives up with ERROR_NOT_SUPPORTED.
bool NearestConvertible(const WICPixelFormatGUID& format, WICPixelFormatGUID* target) {
    for (const ConvertEntry& entry : kConvert) {
        if (*entry.source == format) {
            *target = *entry.target;
            return true;
        }
    }
    return false;
}

// Only the label changes: the bytes, the bits per pixel and the pitch stay the same, but the GPU
// decodes the colour channels to linear when it samples the texture.
DXGI_FORMAT MakeSRGB(DXGI_FORMAT format) {
    switch (format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
            return DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
        case DXGI_FORMAT_BC1_UNORM:
            return DXGI_FORMAT_BC1_UNORM_SRGB;
        case DXGI_FORMAT_BC2_UNORM:
            return DXGI_FORMAT_BC2_UNORM_SRGB;
        case DXGI_FORMAT_BC3_UNORM:
            return DXGI_FORMAT_BC3_UNORM_SRGB;
        case DXGI_FORMAT_B8G8R8A8_UNORM:
            return DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
        case DXGI_FORMAT_B8G8R8X8_UNORM:
            return DXGI_FORMAT_B8G8R8X8_UNORM_SRGB;
        case DXGI_FORMAT_BC7_UNORM:
            return DXGI_FORMAT_BC7_UNORM_SRGB;
        // Formats without a case, such as R16G16B16A16_FLOAT or R8_UNORM, come back unchanged, so
        // a request for sRGB has no effect on them. A format that is already sRGB also lands here,
        // which makes a second call harmless.
        default:
            return format;
    }
}

// WIC registers pixel formats as components, so the format's GUID can be used to fetch its
// description. Each failure gives 0, which PlanTexture turns into E_FAIL unless
// WIC_LOADER_FORCE_RGBA32 has replaced the figure with 32.
size_t BitsPerPixel(IWICImagingFactory* factory, const WICPixelFormatGUID& format) {
    ComPtr<IWICComponentInfo> info;
    if (FAILED(factory->CreateComponentInfo(format, info.GetAddressOf())))
        return 0;
    // The same call also describes decoders, converters and other components, so the type is
    // checked before the pixel-format interface is requested.
    WICComponentType type;
    if (FAILED(info->GetComponentType(&type)) || type != WICPixelFormat)
        return 0;
    ComPtr<IWICPixelFormatInfo> pixelInfo;
    if (FAILED(info.As(&pixelInfo)))
        return 0;
    UINT bits = 0;
    if (FAILED(pixelInfo->GetBitsPerPixel(&bits)))
        return 0;
    return bits;
}

}  // namespace texture
