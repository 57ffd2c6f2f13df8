/*
 * Holds a colour list together with the type it was made as, and replaces both through SetColors.
 * The initialisers build or fetch the new list in a local vector first, so a failed call leaves
 * the old palette as it was. PaletteColors reads a palette through its COM interface alone, which
 * lets InitializeFromPalette and other callers accept foreign implementations.
 */
#include "wic/Palette.h"

#include "debug/Debug.h"

#include <algorithm>

namespace sw::wic {
namespace {

constexpr UINT kMaxColors = 256;

std::vector<WICColor> GrayRamp(UINT count) {
    std::vector<WICColor> colors(count);
    for (UINT i = 0; i < count; ++i) {
        // Spreads the steps evenly from black to white: a count of 4 gives 0, 85, 170 and 255. The
        // count must be at least 2, or the division is by zero.
        const UINT v = i * 255 / (count - 1);
        colors[i] = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
    return colors;
}

}  // namespace

void Palette::SetColors(std::vector<WICColor> colors, WICBitmapPaletteType type) {
    m_colors = std::move(colors);
    m_type = type;
}

HRESULT Palette::InitializePredefined(WICBitmapPaletteType type, BOOL addTransparent) {
    std::vector<WICColor> colors;
    switch (type) {
        case WICBitmapPaletteTypeFixedBW:
            colors = GrayRamp(2);
            break;
        case WICBitmapPaletteTypeFixedGray4:
            colors = GrayRamp(4);
            break;
        case WICBitmapPaletteTypeFixedGray16:
            colors = GrayRamp(16);
            break;
        case WICBitmapPaletteTypeFixedGray256:
            colors = GrayRamp(256);
            break;
        // These types do not determine their colours, so there is nothing to build from the type
        // alone.
        case WICBitmapPaletteTypeCustom:
        case WICBitmapPaletteTypeMedianCut:
            return E_INVALIDARG;
        default:
            SW_UNSUPPORTED("IWICPalette::InitializePredefined with a halftone palette");
            return E_NOTIMPL;
    }
    // A 256-entry ramp has no room left, so the request is dropped there and the call still
    // succeeds. A black-and-white palette grows to three entries.
    if (addTransparent && colors.size() < kMaxColors)
        colors.push_back(0);
    SetColors(std::move(colors), type);
    return S_OK;
}

HRESULT Palette::InitializeCustom(WICColor* colors, UINT count) {
    if (!colors && count)
        return E_INVALIDARG;
    if (count > kMaxColors)
        return E_INVALIDARG;
    // Null colours with a count of 0 pass the checks and make an empty palette.
    SetColors(std::vector<WICColor>(colors, colors + count), WICBitmapPaletteTypeCustom);
    return S_OK;
}

HRESULT Palette::InitializeFromBitmap(IWICBitmapSource*, UINT, BOOL) {
    SW_UNIMPLEMENTED("IWICPalette::InitializeFromBitmap");
    return E_NOTIMPL;
}

HRESULT Palette::InitializeFromPalette(IWICPalette* palette) {
    if (!palette)
        return E_INVALIDARG;
    std::vector<WICColor> colors;
    HRESULT hr = PaletteColors(palette, &colors);
    if (FAILED(hr))
        return hr;
    WICBitmapPaletteType type = WICBitmapPaletteTypeCustom;
    // The result is not checked: if the call fails without writing, the type stays custom.
    palette->GetType(&type);
    SetColors(std::move(colors), type);
    return S_OK;
}

HRESULT Palette::GetType(WICBitmapPaletteType* type) {
    if (!type)
        return E_INVALIDARG;
    *type = m_type;
    return S_OK;
}

HRESULT Palette::GetColorCount(UINT* count) {
    if (!count)
        return E_INVALIDARG;
    *count = static_cast<UINT>(m_colors.size());
    return S_OK;
}

HRESULT Palette::GetColors(UINT count, WICColor* colors, UINT* actual) {
    if (!colors || !actual)
        return E_INVALIDARG;
    // A short buffer is no error: the caller gets the first `count` colours, and `actual` tells
    // how many were written.
    const UINT n = std::min<UINT>(count, static_cast<UINT>(m_colors.size()));
    std::copy_n(m_colors.begin(), n, colors);
    *actual = n;
    return S_OK;
}

// Goes by the type and not the colours, so a custom palette of just black and white answers FALSE.
HRESULT Palette::IsBlackWhite(BOOL* result) {
    if (!result)
        return E_INVALIDARG;
    *result = m_type == WICBitmapPaletteTypeFixedBW;
    return S_OK;
}

// Compares red, green and blue and ignores alpha, so an added transparent entry (0) still counts
// as gray. An empty palette answers TRUE, while HasAlpha answers FALSE for it.
HRESULT Palette::IsGrayscale(BOOL* result) {
    if (!result)
        return E_INVALIDARG;
    *result = std::all_of(m_colors.begin(), m_colors.end(), [](WICColor c) {
        return ((c >> 16) & 0xFF) == ((c >> 8) & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF);
    });
    return S_OK;
}

HRESULT Palette::HasAlpha(BOOL* result) {
    if (!result)
        return E_INVALIDARG;
    *result = std::any_of(m_colors.begin(), m_colors.end(), [](WICColor c) { return (c >> 24) != 0xFF; });
    return S_OK;
}

HRESULT PaletteColors(IWICPalette* palette, std::vector<WICColor>* colors) {
    UINT count = 0;
    HRESULT hr = palette->GetColorCount(&count);
    if (FAILED(hr))
        return hr;
    // Caps the allocation at 256 entries whatever count the palette reports.
    colors->assign(std::min(count, kMaxColors), 0);
    UINT actual = 0;
    if (!colors->empty()) {
        hr = palette->GetColors(static_cast<UINT>(colors->size()), colors->data(), &actual);
        if (FAILED(hr))
            return hr;
    }
    // Trims to what GetColors delivered, which can be fewer than the count asked for.
    colors->resize(actual);
    return S_OK;
}

}  // namespace sw::wic
