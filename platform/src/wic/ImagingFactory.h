// IWICImagingFactory2, the entry to the imaging component: decoders from files and streams,
// component (pixel-format) information, converters, scalers, palettes, streams and memory bitmaps.
// Created through CoCreateInstance with either factory class id.
#pragma once

#include "com/ComObject.h"

#include <wincodec.h>

namespace sw::wic {

// Declares the whole of the IWICImagingFactory2 interface, so each object a program gets from the
// imaging component starts with a call here. An HRESULT reports the outcome, and the new object
// comes back through the last parameter with a reference the caller must release. The signatures
// have to match wincodec.h exactly: `override` makes the compiler refuse a drift, while the vtable
// order comes from the interfaces and not from the order of these lines. Bitmaps made by
// CreateBitmap and CreateBitmapFromMemory are MemoryBitmap objects.
class ImagingFactory final : public ComObject<IWICImagingFactory2, IWICImagingFactory, IUnknown> {
  public:
    // `access` takes the Win32 GENERIC_READ and GENERIC_WRITE bits. `vendor` is a preference and
    // may be null, here and in the other methods that take one.
    HRESULT STDMETHODCALLTYPE CreateDecoderFromFilename(LPCWSTR fileName, const GUID* vendor, DWORD access,
                                                        WICDecodeOptions options,
                                                        IWICBitmapDecoder** decoder) override;
    HRESULT STDMETHODCALLTYPE CreateDecoderFromStream(IStream* stream, const GUID* vendor,
                                                      WICDecodeOptions options,
                                                      IWICBitmapDecoder** decoder) override;
    // The handle travels as an integer: `file` is a Win32 HANDLE cast to ULONG_PTR, not a pointer
    // to one.
    HRESULT STDMETHODCALLTYPE CreateDecoderFromFileHandle(ULONG_PTR file, const GUID* vendor,
                                                          WICDecodeOptions options,
                                                          IWICBitmapDecoder** decoder) override;
    HRESULT STDMETHODCALLTYPE CreateComponentInfo(REFCLSID component, IWICComponentInfo** info) override;
    // Picks a decoder by container format alone. No data is attached yet, so the caller has to
    // call the decoder's Initialize with a stream before asking for frames.
    HRESULT STDMETHODCALLTYPE CreateDecoder(REFGUID container, const GUID* vendor,
                                            IWICBitmapDecoder** decoder) override;
    HRESULT STDMETHODCALLTYPE CreateEncoder(REFGUID container, const GUID* vendor,
                                            IWICBitmapEncoder** encoder) override;
    HRESULT STDMETHODCALLTYPE CreatePalette(IWICPalette** palette) override;
    // The converter comes back without a source; its own Initialize supplies the source and the
    // target format. The scaler, clipper and flip-rotator below follow the same two steps.
    HRESULT STDMETHODCALLTYPE CreateFormatConverter(IWICFormatConverter** converter) override;
    HRESULT STDMETHODCALLTYPE CreateBitmapScaler(IWICBitmapScaler** scaler) override;
    HRESULT STDMETHODCALLTYPE CreateBitmapClipper(IWICBitmapClipper** clipper) override;
    HRESULT STDMETHODCALLTYPE CreateBitmapFlipRotator(IWICBitmapFlipRotator** flipRotator) override;
    HRESULT STDMETHODCALLTYPE CreateStream(IWICStream** stream) override;
    HRESULT STDMETHODCALLTYPE CreateColorContext(IWICColorContext** context) override;
    HRESULT STDMETHODCALLTYPE CreateColorTransformer(IWICColorTransform** transform) override;
    // Has no pixel argument, so the picture starts zero-filled: MemoryBitmap::Create gets null
    // pixels and works out the stride itself.
    HRESULT STDMETHODCALLTYPE CreateBitmap(UINT width, UINT height, REFWICPixelFormatGUID format,
                                           WICBitmapCreateCacheOption option, IWICBitmap** bitmap) override;
    HRESULT STDMETHODCALLTYPE CreateBitmapFromSource(IWICBitmapSource* source,
                                                     WICBitmapCreateCacheOption option,
                                                     IWICBitmap** bitmap) override;
    // The rectangle is given in pixels of the source, as an origin and a size rather than as two
    // corners.
    HRESULT STDMETHODCALLTYPE CreateBitmapFromSourceRect(IWICBitmapSource* source, UINT x, UINT y, UINT width,
                                                         UINT height, IWICBitmap** bitmap) override;
    // The rows are copied, so the caller may free `buffer` once the call returns. The last row
    // needs no padding: two rows of three 32-bit pixels at stride 16 need 16 + 12 = 28 bytes, not
    // 32.
    HRESULT STDMETHODCALLTYPE CreateBitmapFromMemory(UINT width, UINT height, REFWICPixelFormatGUID format,
                                                     UINT stride, UINT bufferSize, BYTE* buffer,
                                                     IWICBitmap** bitmap) override;
    HRESULT STDMETHODCALLTYPE CreateBitmapFromHBITMAP(HBITMAP bitmap, HPALETTE palette,
                                                      WICBitmapAlphaChannelOption options,
                                                      IWICBitmap** result) override;
    HRESULT STDMETHODCALLTYPE CreateBitmapFromHICON(HICON icon, IWICBitmap** bitmap) override;
    HRESULT STDMETHODCALLTYPE CreateComponentEnumerator(DWORD types, DWORD options,
                                                        IEnumUnknown** enumerator) override;
    HRESULT STDMETHODCALLTYPE CreateFastMetadataEncoderFromDecoder(
        IWICBitmapDecoder* decoder, IWICFastMetadataEncoder** encoder) override;
    HRESULT STDMETHODCALLTYPE CreateFastMetadataEncoderFromFrameDecode(
        IWICBitmapFrameDecode* frame, IWICFastMetadataEncoder** encoder) override;
    HRESULT STDMETHODCALLTYPE CreateQueryWriter(REFGUID metadataFormat, const GUID* vendor,
                                                IWICMetadataQueryWriter** writer) override;
    HRESULT STDMETHODCALLTYPE CreateQueryWriterFromReader(IWICMetadataQueryReader* reader, const GUID* vendor,
                                                          IWICMetadataQueryWriter** writer) override;
    // The one method IWICImagingFactory2 adds to IWICImagingFactory; the overrides above all
    // belong to the older interface.
    HRESULT STDMETHODCALLTYPE CreateImageEncoder(ID2D1Device* device, IWICImageEncoder** encoder) override;
};

// The class factory CoCreateInstance calls for both factory class ids.
HRESULT CreateImagingFactory(REFIID riid, void** object);

}  // namespace sw::wic
