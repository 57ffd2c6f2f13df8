// The loader's steps on frames and factories no real file gives: a pixel format outside both tables
// (even with FORCE_RGBA32), and an imaging component that says it cannot convert.
#include <gtest/gtest.h>

#include <atomic>

#include "render/TextureConvert.h"
#include "render/TexturePlan.h"
#include "render/WICTextureLoader12.h"
#include "unit/wic/WicTestSupport.h"

namespace {

using wictest::ComPtr;
using wictest::Factory;

// A frame over a memory bitmap, reporting whatever pixel format it was given.
class FakeFrame final : public IWICBitmapFrameDecode {
  public:
    // ComPtr takes its own reference, so the bitmap outlives the temporary that the tests pass in
    // from Blank(...).Get(), which is released at the end of the declaration.
    FakeFrame(IWICBitmap* bitmap, const GUID& format) : m_bitmap(bitmap), m_format(format) {}
    // Offers no other interface, not even IUnknown. The out pointer is cleared first because COM
    // callers may rely on it being null after a failure.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    // Counts but does not delete: the tests keep frames on the stack, so reaching zero must not
    // free anything.
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }
    HRESULT STDMETHODCALLTYPE GetSize(UINT* w, UINT* h) override { return m_bitmap->GetSize(w, h); }
    // Answers with the GUID from the constructor, not the bitmap's own. That is how a plain
    // 24bppBGR bitmap can pose as 24bpp3Channels.
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
        *format = m_format;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetResolution(double* x, double* y) override {
        return m_bitmap->GetResolution(x, y);
    }
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette* p) override { return m_bitmap->CopyPalette(p); }
    // The bytes come out in the bitmap's real layout, whatever GetPixelFormat claims, so a claimed
    // format needs the same pixel size for strides to make sense.
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* r, UINT s, UINT n, BYTE* b) override {
        return m_bitmap->CopyPixels(r, s, n, b);
    }
    HRESULT STDMETHODCALLTYPE GetMetadataQueryReader(IWICMetadataQueryReader**) override {
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    }
    HRESULT STDMETHODCALLTYPE GetColorContexts(UINT, IWICColorContext**, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetThumbnail(IWICBitmapSource**) override { return E_NOTIMPL; }

  private:
    ComPtr<IWICBitmap> m_bitmap;
    GUID m_format;
    std::atomic<ULONG> m_refs{1};
};

// A converter that refuses every pair, and a factory that hands it out and otherwise defers to the
// real one.
class RefusingConverter final : public IWICFormatConverter {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    // Unlike FakeFrame this object lives on the heap and frees itself with the last reference. The
    // new count is copied to a local because m_refs may not be read once the object is deleted.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    // The converter never yields data. Code that went on to Initialize without heeding CanConvert
    // would get E_NOTIMPL, which the test can tell apart from the E_UNEXPECTED it wants.
    HRESULT STDMETHODCALLTYPE GetSize(UINT*, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetResolution(double*, double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect*, UINT, UINT, BYTE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Initialize(IWICBitmapSource*, REFWICPixelFormatGUID, WICBitmapDitherType,
                                         IWICPalette*, double, WICBitmapPaletteType) override {
        return E_NOTIMPL;
    }
    // The call itself succeeds and the refusal is in the out parameter, so a caller that looks at
    // the HRESULT alone would miss it.
    HRESULT STDMETHODCALLTYPE CanConvert(REFWICPixelFormatGUID, REFWICPixelFormatGUID, BOOL* can) override {
        *can = FALSE;
        return S_OK;
    }

  private:
    // Starts at one: that reference belongs to whoever receives the converter from
    // RefusingFactory.
    std::atomic<ULONG> m_refs{1};
};

// Defines one forwarding override. Parameters and arguments each come wrapped in parentheses so
// that their commas do not split the macro's arguments; DEFER(CreatePalette, (IWICPalette * *a),
// (a)) becomes a method whose body is return m_real->CreatePalette(a).
#define DEFER(method, params, args)                    \
    HRESULT STDMETHODCALLTYPE method params override { \
        return m_real->method args;                    \
    }
// Conversion is the one creation call answered here. Scalers and bitmaps still come from the real
// factory, so the scaling path can get past its scaler and fail at the conversion.
class RefusingFactory final : public IWICImagingFactory {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a local variable of the test, so its lifetime is the scope and the constant
    // count merely satisfies the interface.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Hands over the converter with its initial count of one; the caller owns it and must release
    // it.
    HRESULT STDMETHODCALLTYPE CreateFormatConverter(IWICFormatConverter** converter) override {
        *converter = new RefusingConverter;
        return S_OK;
    }
    // The override in the macro makes the compiler reject a signature that differs from the
    // interface, so each parameter list has to match exactly.
    DEFER(CreateDecoderFromFilename,
          (LPCWSTR a, const GUID* b, DWORD c, WICDecodeOptions d, IWICBitmapDecoder** e), (a, b, c, d, e))
    DEFER(CreateDecoderFromStream, (IStream * a, const GUID* b, WICDecodeOptions c, IWICBitmapDecoder** d),
          (a, b, c, d))
    DEFER(CreateDecoderFromFileHandle,
          (ULONG_PTR a, const GUID* b, WICDecodeOptions c, IWICBitmapDecoder** d), (a, b, c, d))
    DEFER(CreateComponentInfo, (REFCLSID a, IWICComponentInfo** b), (a, b))
    DEFER(CreateDecoder, (REFGUID a, const GUID* b, IWICBitmapDecoder** c), (a, b, c))
    DEFER(CreateEncoder, (REFGUID a, const GUID* b, IWICBitmapEncoder** c), (a, b, c))
    DEFER(CreatePalette, (IWICPalette * *a), (a))
    DEFER(CreateBitmapScaler, (IWICBitmapScaler * *a), (a))
    DEFER(CreateBitmapClipper, (IWICBitmapClipper * *a), (a))
    DEFER(CreateBitmapFlipRotator, (IWICBitmapFlipRotator * *a), (a))
    DEFER(CreateStream, (IWICStream * *a), (a))
    DEFER(CreateColorContext, (IWICColorContext * *a), (a))
    DEFER(CreateColorTransformer, (IWICColorTransform * *a), (a))
    DEFER(CreateBitmap,
          (UINT a, UINT b, REFWICPixelFormatGUID c, WICBitmapCreateCacheOption d, IWICBitmap** e),
          (a, b, c, d, e))
    DEFER(CreateBitmapFromSource, (IWICBitmapSource * a, WICBitmapCreateCacheOption b, IWICBitmap** c),
          (a, b, c))
    DEFER(CreateBitmapFromSourceRect, (IWICBitmapSource * a, UINT b, UINT c, UINT d, UINT e, IWICBitmap** f),
          (a, b, c, d, e, f))
    DEFER(CreateBitmapFromMemory,
          (UINT a, UINT b, REFWICPixelFormatGUID c, UINT d, UINT e, BYTE* f, IWICBitmap** g),
          (a, b, c, d, e, f, g))
    DEFER(CreateBitmapFromHBITMAP, (HBITMAP a, HPALETTE b, WICBitmapAlphaChannelOption c, IWICBitmap** d),
          (a, b, c, d))
    DEFER(CreateBitmapFromHICON, (HICON a, IWICBitmap** b), (a, b))
    DEFER(CreateComponentEnumerator, (DWORD a, DWORD b, IEnumUnknown** c), (a, b, c))
    DEFER(CreateFastMetadataEncoderFromDecoder, (IWICBitmapDecoder * a, IWICFastMetadataEncoder** b), (a, b))
    DEFER(CreateFastMetadataEncoderFromFrameDecode, (IWICBitmapFrameDecode * a, IWICFastMetadataEncoder** b),
          (a, b))
    DEFER(CreateQueryWriter, (REFGUID a, const GUID* b, IWICMetadataQueryWriter** c), (a, b, c))
    DEFER(CreateQueryWriterFromReader,
          (IWICMetadataQueryReader * a, const GUID* b, IWICMetadataQueryWriter** c), (a, b, c))

  private:
    // Borrowed from the shared test factory: no reference is taken and none is released.
    IWICImagingFactory* m_real = Factory();
};
#undef DEFER

// Makes a bitmap whose pixels are never filled in, which is enough for tests that look at
// statuses.
ComPtr<IWICBitmap> Blank(const GUID& format, UINT width, UINT height) {
    ComPtr<IWICBitmap> bitmap;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_EQ(Factory()->CreateBitmap(width, height, format, WICBitmapCacheOnDemand, &bitmap), S_OK);
    return bitmap;
}

TEST(LoaderStepsTest, FormatOutsideBothTablesIsNotSupportedEvenForcedToRgba) {
    FakeFrame frame(Blank(GUID_WICPixelFormat24bppBGR, 4, 4).Get(), GUID_WICPixelFormat24bpp3Channels);
    // Both rounds must fail alike: forcing RGBA32 picks a target format but must not rescue a
    // source format the loader does not know.
    for (unsigned int flags : {0u, unsigned(DirectX::WIC_LOADER_FORCE_RGBA32)}) {
        texture::TexturePlan plan;
        EXPECT_EQ(texture::PlanTexture(Factory(), &frame, 0, flags, &plan),
                  HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED))
            << flags;
    }
}

// A conversion the imaging component refuses is E_UNEXPECTED, on both the convert-only path and the
// scale-then-convert path, not the component's own status.
TEST(LoaderStepsTest, RefusedConversionIsUnexpected) {
    RefusingFactory factory;
    // With the limit of 16 passed below, 4x4 already fits and is only converted, while 40x4 is too
    // wide and has to be scaled first.
    for (UINT width : {4u, 40u}) {
        // DXGI has no 24-bit BGR format, so this source always needs a conversion. The frame is
        // declared before the plan and so is destroyed after it.
        FakeFrame frame(Blank(GUID_WICPixelFormat24bppBGR, width, 4).Get(), GUID_WICPixelFormat24bppBGR);
        texture::TexturePlan plan;
        // Planning has to succeed even with the refusing factory; otherwise the test would stop
        // before the step it is about.
        ASSERT_EQ(texture::PlanTexture(&factory, &frame, 16, 0, &plan), S_OK);
        std::unique_ptr<uint8_t[]> pixels;
        EXPECT_EQ(texture::ProducePixels(&factory, plan, &pixels), E_UNEXPECTED) << width;
        // A failed conversion must not leave the caller with a buffer that looks like a result.
        EXPECT_EQ(pixels, nullptr);
    }
}

}  // namespace
