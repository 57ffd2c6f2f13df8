// IWICPalette: a list of colours (0xAARRGGBB) and the type it was made as.
#pragma once

#include "com/ComObject.h"

#include <wincodec.h>

#include <vector>

namespace sw::wic {

// Each initialiser replaces the whole palette, colours and type together, and none adds to what
// was there. There is no lock, so a caller that shares a palette between threads has to serialise
// the calls.
class Palette final : public ComObject<IWICPalette, IUnknown> {
  public:
    // Returns a reference to the live list; a later SetColors or initialiser changes what it
    // refers to, so copy it to keep it.
    const std::vector<WICColor>& Colors() const { return m_colors; }
    // Checks neither the number of colours nor whether they suit the type; that is left to the
    // caller.
    void SetColors(std::vector<WICColor> colors, WICBitmapPaletteType type);

    HRESULT STDMETHODCALLTYPE InitializePredefined(WICBitmapPaletteType type, BOOL addTransparent) override;
    HRESULT STDMETHODCALLTYPE InitializeCustom(WICColor* colors, UINT count) override;
    HRESULT STDMETHODCALLTYPE InitializeFromBitmap(IWICBitmapSource* surface, UINT count,
                                                   BOOL addTransparent) override;
    HRESULT STDMETHODCALLTYPE InitializeFromPalette(IWICPalette* palette) override;
    HRESULT STDMETHODCALLTYPE GetType(WICBitmapPaletteType* type) override;
    HRESULT STDMETHODCALLTYPE GetColorCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetColors(UINT count, WICColor* colors, UINT* actual) override;
    HRESULT STDMETHODCALLTYPE IsBlackWhite(BOOL* result) override;
    HRESULT STDMETHODCALLTYPE IsGrayscale(BOOL* result) override;
    HRESULT STDMETHODCALLTYPE HasAlpha(BOOL* result) override;

  private:
    std::vector<WICColor> m_colors;
    WICBitmapPaletteType m_type = WICBitmapPaletteTypeCustom;
};

// The colours of any IWICPalette (ours or not).
HRESULT PaletteColors(IWICPalette* palette, std::vector<WICColor>* colors);

}  // namespace sw::wic
