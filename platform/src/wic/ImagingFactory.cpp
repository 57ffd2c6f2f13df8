/*
 * Creates the imaging objects a program asks for and registers the factory under its class ids.
 * Decoders are built in two steps: the input is first turned into a shared block of bytes, then
 * DecoderOver opens the container in it and wraps it in a BitmapDecoder. Palettes, converters,
 * scalers and streams are made empty, for the caller to initialise, and bitmaps are left to
 * MemoryBitmap. The remaining creation methods go through one helper that clears the output,
 * reports the method name and returns E_NOTIMPL.
 */
#include "wic/ImagingFactory.h"

#include "com/ComClassRegistry.h"
#include "debug/Debug.h"
#include "wic/BitmapDecoder.h"
#include "wic/BitmapScaler.h"
#include "wic/CodecRegistry.h"
#include "wic/FormatConverter.h"
#include "wic/MemoryBitmap.h"
#include "wic/Palette.h"
#include "wic/PixelFormatInfo.h"
#include "wic/WicStream.h"

#include <new>

namespace sw::wic {
namespace {

// Clearing the output matters because callers may release or test the pointer without looking at
// the result. The pointer type is deduced, so one helper serves every interface.
template <typename Out>
HRESULT Unimplemented(Out** out, const char* method) {
    if (out)
        *out = nullptr;
    SW_UNIMPLEMENTED(method);
    return E_NOTIMPL;
}

// The caller names only the class to build; the interface type follows from `out`. Allocation does
// not throw, so running out of memory comes back as an HRESULT and not as an exception crossing
// the COM boundary.
template <typename Object, typename Out>
HRESULT MakeNew(Out** out) {
    if (!out)
        return E_INVALIDARG;
    *out = new (std::nothrow) Object;
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Callers must pass a non-null block and have `*decoder` cleared already, since a container that
// fails to open returns without touching it.
HRESULT DecoderOver(std::shared_ptr<const ByteBlock> bytes, IWICBitmapDecoder** decoder) {
    std::unique_ptr<ContainerSource> container;
    // `bytes` is copied here, not moved, because AfterReading and the decoder below still need it.
    HRESULT hr = AfterReading(*bytes, OpenContainer(bytes, &container));
    if (FAILED(hr))
        return hr;
    *decoder = new (std::nothrow) BitmapDecoder(std::move(container), std::move(bytes));
    return *decoder ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The preferred vendor and the decode options are ignored.
HRESULT ImagingFactory::CreateDecoderFromFilename(LPCWSTR fileName, const GUID*, DWORD access,
                                                  WICDecodeOptions, IWICBitmapDecoder** decoder) {
    if (!decoder)
        return E_INVALIDARG;
    *decoder = nullptr;
    if (!fileName)
        return E_INVALIDARG;
    // Any request that includes write access is refused before the file is touched; other access
    // bits are not examined.
    if (access & GENERIC_WRITE) {
        SW_UNSUPPORTED("CreateDecoderFromFilename with write access");
        return E_NOTIMPL;
    }
    std::shared_ptr<const ByteBlock> bytes;
    // The block is shared, so it can outlive this call inside the decoder and its frames.
    HRESULT hr = ReadWholeFile(fileName, &bytes);
    if (FAILED(hr))
        return hr;
    return DecoderOver(std::move(bytes), decoder);
}

HRESULT ImagingFactory::CreateDecoderFromStream(IStream* stream, const GUID*, WICDecodeOptions,
                                                IWICBitmapDecoder** decoder) {
    if (!decoder)
        return E_INVALIDARG;
    *decoder = nullptr;
    if (!stream)
        return E_INVALIDARG;
    // The bytes are taken from the platform's own stream object instead of being read through
    // IStream. A stream for which BytesOf gives nothing is reported and refused with E_NOTIMPL.
    std::shared_ptr<const ByteBlock> bytes = WicStream::BytesOf(stream);
    if (!bytes) {
        SW_UNSUPPORTED(
            "CreateDecoderFromStream on a stream that is not an initialised IWICStream of the platform");
        return E_NOTIMPL;
    }
    return DecoderOver(std::move(bytes), decoder);
}

HRESULT ImagingFactory::CreateDecoderFromFileHandle(ULONG_PTR, const GUID*, WICDecodeOptions,
                                                    IWICBitmapDecoder** decoder) {
    return Unimplemented(decoder, "IWICImagingFactory::CreateDecoderFromFileHandle");
}

// A pixel format's GUID doubles as its component id, so the id can be looked up directly in the
// format table.
HRESULT ImagingFactory::CreateComponentInfo(REFCLSID component, IWICComponentInfo** info) {
    if (!info)
        return E_INVALIDARG;
    *info = nullptr;
    // Only pixel formats are described here; decoders and encoders have no component info.
    const PixelFormatDesc* desc = FindPixelFormat(component);
    // An id that is not in the table, such as that of a decoder, ends here with `*info` already
    // null.
    if (!desc)
        return WINCODEC_ERR_COMPONENTNOTFOUND;
    *info = new (std::nothrow) PixelFormatInfo(*desc);
    return *info ? S_OK : E_OUTOFMEMORY;
}

// A decoder cannot be made from a container format alone; it has to come from a file name or a
// stream.
HRESULT ImagingFactory::CreateDecoder(REFGUID, const GUID*, IWICBitmapDecoder** decoder) {
    return Unimplemented(decoder, "IWICImagingFactory::CreateDecoder");
}

HRESULT ImagingFactory::CreateEncoder(REFGUID, const GUID*, IWICBitmapEncoder** encoder) {
    return Unimplemented(encoder, "IWICImagingFactory::CreateEncoder");
}

HRESULT ImagingFactory::CreatePalette(IWICPalette** palette) {
    return MakeNew<Palette>(palette);
}

// The converter has no source yet: the caller must call its Initialize before copying pixels.
HRESULT ImagingFactory::CreateFormatConverter(IWICFormatConverter** converter) {
    return MakeNew<FormatConverter>(converter);
}

HRESULT ImagingFactory::CreateBitmapScaler(IWICBitmapScaler** scaler) {
    return MakeNew<BitmapScaler>(scaler);
}

// A caller that only needs part of a picture can pass a rectangle to CopyPixels instead.
HRESULT ImagingFactory::CreateBitmapClipper(IWICBitmapClipper** clipper) {
    return Unimplemented(clipper, "IWICImagingFactory::CreateBitmapClipper");
}

HRESULT ImagingFactory::CreateBitmapFlipRotator(IWICBitmapFlipRotator** flipRotator) {
    return Unimplemented(flipRotator, "IWICImagingFactory::CreateBitmapFlipRotator");
}

// The stream has to be initialised before CreateDecoderFromStream will accept it.
HRESULT ImagingFactory::CreateStream(IWICStream** stream) {
    return MakeNew<WicStream>(stream);
}

HRESULT ImagingFactory::CreateColorContext(IWICColorContext** context) {
    return Unimplemented(context, "IWICImagingFactory::CreateColorContext");
}

HRESULT ImagingFactory::CreateColorTransformer(IWICColorTransform** transform) {
    return Unimplemented(transform, "IWICImagingFactory::CreateColorTransformer");
}

// The zero stride and size and the null buffer mean there are no starting pixels to take over. The
// cache option is ignored.
HRESULT ImagingFactory::CreateBitmap(UINT width, UINT height, REFWICPixelFormatGUID format,
                                     WICBitmapCreateCacheOption, IWICBitmap** bitmap) {
    return MemoryBitmap::Create(width, height, format, 0, 0, nullptr, bitmap);
}

// The same result can be had by copying the source's pixels into a buffer and calling
// CreateBitmapFromMemory.
HRESULT ImagingFactory::CreateBitmapFromSource(IWICBitmapSource*, WICBitmapCreateCacheOption,
                                               IWICBitmap** bitmap) {
    return Unimplemented(bitmap, "IWICImagingFactory::CreateBitmapFromSource");
}

HRESULT ImagingFactory::CreateBitmapFromSourceRect(IWICBitmapSource*, UINT, UINT, UINT, UINT,
                                                   IWICBitmap** bitmap) {
    return Unimplemented(bitmap, "IWICImagingFactory::CreateBitmapFromSourceRect");
}

HRESULT ImagingFactory::CreateBitmapFromMemory(UINT width, UINT height, REFWICPixelFormatGUID format,
                                               UINT stride, UINT bufferSize, BYTE* buffer,
                                               IWICBitmap** bitmap) {
    // A null buffer has to be stopped here, because MemoryBitmap::Create also serves CreateBitmap,
    // where null is a normal argument. Passed on, it would look like a request for a bitmap
    // without starting pixels.
    if (!buffer) {
        if (bitmap)
            *bitmap = nullptr;
        return E_INVALIDARG;
    }
    return MemoryBitmap::Create(width, height, format, stride, bufferSize, buffer, bitmap);
}

HRESULT ImagingFactory::CreateBitmapFromHBITMAP(HBITMAP, HPALETTE, WICBitmapAlphaChannelOption,
                                                IWICBitmap** result) {
    return Unimplemented(result, "IWICImagingFactory::CreateBitmapFromHBITMAP");
}

HRESULT ImagingFactory::CreateBitmapFromHICON(HICON, IWICBitmap** bitmap) {
    return Unimplemented(bitmap, "IWICImagingFactory::CreateBitmapFromHICON");
}

HRESULT ImagingFactory::CreateComponentEnumerator(DWORD, DWORD, IEnumUnknown** enumerator) {
    return Unimplemented(enumerator, "IWICImagingFactory::CreateComponentEnumerator");
}

HRESULT ImagingFactory::CreateFastMetadataEncoderFromDecoder(IWICBitmapDecoder*,
                                                             IWICFastMetadataEncoder** encoder) {
    return Unimplemented(encoder, "IWICImagingFactory::CreateFastMetadataEncoderFromDecoder");
}

HRESULT ImagingFactory::CreateFastMetadataEncoderFromFrameDecode(IWICBitmapFrameDecode*,
                                                                 IWICFastMetadataEncoder** encoder) {
    return Unimplemented(encoder, "IWICImagingFactory::CreateFastMetadataEncoderFromFrameDecode");
}

HRESULT ImagingFactory::CreateQueryWriter(REFGUID, const GUID*, IWICMetadataQueryWriter** writer) {
    return Unimplemented(writer, "IWICImagingFactory::CreateQueryWriter");
}

HRESULT ImagingFactory::CreateQueryWriterFromReader(IWICMetadataQueryReader*, const GUID*,
                                                    IWICMetadataQueryWriter** writer) {
    return Unimplemented(writer, "IWICImagingFactory::CreateQueryWriterFromReader");
}

// This is the method that IWICImagingFactory2 adds to the first interface, hence the different
// name in the report.
HRESULT ImagingFactory::CreateImageEncoder(ID2D1Device*, IWICImageEncoder** encoder) {
    return Unimplemented(encoder, "IWICImagingFactory2::CreateImageEncoder");
}

// The creation function stored in the class registry. Each call makes a new factory, and HandOut
// then answers for the interface named by `riid`.
HRESULT CreateImagingFactory(REFIID riid, void** object) {
    auto* factory = new (std::nothrow) ImagingFactory;
    if (!factory)
        return E_OUTOFMEMORY;
    return HandOut(factory, riid, object);
}

namespace {

// Both class ids name the same object; the version-1 id is what older callers ask for.
const bool kRegistered = [] {
    // The lambda runs while static objects are initialised, and the constant exists only to
    // trigger it. The order between source files is not fixed at that stage, so RegisterComClass
    // must work even if this is the first code to reach the registry.
    RegisterComClass(CLSID_WICImagingFactory2, &CreateImagingFactory);
    RegisterComClass(CLSID_WICImagingFactory1, &CreateImagingFactory);
    return true;
}();

}  // namespace

}  // namespace sw::wic
