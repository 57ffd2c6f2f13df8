// The loader's entry points: argument checks, the process-wide imaging factory, then
// plan (TexturePlan) -> pixels (TextureConvert) -> texture (TextureUpload).
#include "render/WICTextureLoader12.h"

#include "render/TextureConvert.h"
#include "render/TexturePlan.h"
#include "render/TextureUpload.h"

#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace DirectX {
namespace {

// InitOnceExecuteOnce hands the pointer stored through the third parameter to later callers.
// Returning FALSE leaves the INIT_ONCE uninitialised, so the next load runs this function again.
BOOL WINAPI CreateFactory(PINIT_ONCE, PVOID, PVOID* factory) {
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                                      __uuidof(IWICImagingFactory2), factory))
               ? TRUE
               : FALSE;
}

// One factory for the whole process, made on first use and kept to the end. If making it fails
// (COM not initialised), every later load finds none.
IWICImagingFactory2* ImagingFactory() {
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    IWICImagingFactory2* factory = nullptr;
    // Concurrent first loads wait here for one CreateFactory run; later calls read back the stored
    // pointer. No reference is added for the caller, who must not release it.
    return InitOnceExecuteOnce(&once, &CreateFactory, nullptr, reinterpret_cast<LPVOID*>(&factory)) ? factory
                                                                                                    : nullptr;
}

// Everything after the frame is in hand: plan, pixels, texture, then the outputs.
HRESULT LoadFromFrame(ID3D12Device* device, IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                      size_t maxsize, D3D12_RESOURCE_FLAGS resourceFlags, unsigned int loadFlags,
                      ID3D12Resource** texture, std::unique_ptr<uint8_t[]>& decodedData,
                      D3D12_SUBRESOURCE_DATA& subresource, DXGI_FORMAT* format) {
    // The plan holds the frame without owning it, so the caller's reference must last until
    // ProducePixels has returned.
    texture::TexturePlan plan;
    HRESULT hr = texture::PlanTexture(factory, frame, maxsize, loadFlags, &plan);
    if (FAILED(hr))
        return hr;
    std::unique_ptr<uint8_t[]> pixels;
    hr = texture::ProducePixels(factory, plan, &pixels);
    if (FAILED(hr))
        return hr;
    ComPtr<ID3D12Resource> made;
    // This is the last step that can fail. The outputs are written after it, so a failure leaves
    // the caller's data, subresource and format untouched. With a mip flag, a 1024 x 512 target
    // gets 11 levels, but the subresource below still describes level 0 alone.
    hr = texture::CreateTexture(device, plan, resourceFlags, loadFlags, made.GetAddressOf());
    if (FAILED(hr))
        return hr;

    // Moving the unique_ptr below does not move the bytes, so pData stays valid for as long as the
    // caller keeps decodedData. A 100 x 50 target at 32 bits per pixel gives RowPitch 400 and
    // SlicePitch 20000.
    subresource.pData = pixels.get();
    subresource.RowPitch = static_cast<LONG_PTR>(plan.rowPitch);
    subresource.SlicePitch = static_cast<LONG_PTR>(plan.imageSize);
    decodedData = std::move(pixels);
    if (format)
        *format = plan.format;
    *texture = made.Detach();
    return S_OK;
}

}  // namespace

HRESULT LoadWICTextureFromFileEx(ID3D12Device* device, const wchar_t* fileName, size_t maxsize,
                                 D3D12_RESOURCE_FLAGS resourceFlags, unsigned int loadFlags,
                                 ID3D12Resource** texture, std::unique_ptr<uint8_t[]>& decodedData,
                                 D3D12_SUBRESOURCE_DATA& subresource, DXGI_FORMAT* format) {
    // Cleared before the checks, so that a bad device or file name also leaves a null texture;
    // LoadFromFrame does not clear it.
    if (texture)
        *texture = nullptr;
    if (!device || !fileName || !texture)
        return E_INVALIDARG;
    IWICImagingFactory2* factory = ImagingFactory();
    if (!factory)
        return E_NOINTERFACE;

    ComPtr<IWICBitmapDecoder> decoder;
    HRESULT hr = factory->CreateDecoderFromFilename(fileName, nullptr, GENERIC_READ,
                                                    WICDecodeMetadataCacheOnDemand, decoder.GetAddressOf());
    if (FAILED(hr))
        return hr;
    // Only the first frame (or page) is ever shown.
    ComPtr<IWICBitmapFrameDecode> frame;
    hr = decoder->GetFrame(0, frame.GetAddressOf());
    if (FAILED(hr))
        return hr;
    hr = LoadFromFrame(device, factory, frame.Get(), maxsize, resourceFlags, loadFlags, texture, decodedData,
                       subresource, format);
    // A failed load leaves *texture null, so this return has to come before the naming, which
    // dereferences it.
    if (FAILED(hr))
        return hr;
    (*texture)->SetName(texture::TextureDebugName(fileName).c_str());
    return S_OK;
}

HRESULT LoadWICTextureFromMemoryEx(ID3D12Device* device, const uint8_t* wicData, size_t wicDataSize,
                                   size_t maxsize, D3D12_RESOURCE_FLAGS resourceFlags, unsigned int loadFlags,
                                   ID3D12Resource** texture, std::unique_ptr<uint8_t[]>& decodedData,
                                   D3D12_SUBRESOURCE_DATA& subresource, DXGI_FORMAT* format) {
    if (texture)
        *texture = nullptr;
    // The pointer is tested before the size: null data of size 0 gives E_INVALIDARG, a non-null
    // pointer with size 0 gives E_FAIL.
    if (!device || !wicData || !texture)
        return E_INVALIDARG;
    if (!wicDataSize)
        return E_FAIL;
    // The stream takes its length as a DWORD; without this limit the cast below would cut 4 GiB +
    // 10 bytes down to 10.
    if (wicDataSize > UINT32_MAX)
        return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    IWICImagingFactory2* factory = ImagingFactory();
    if (!factory)
        return E_NOINTERFACE;

    ComPtr<IWICStream> stream;
    HRESULT hr = factory->CreateStream(stream.GetAddressOf());
    if (FAILED(hr))
        return hr;
    // The stream reads the caller's bytes in place instead of copying them, so wicData must stay
    // valid and unchanged until this function returns.
    hr = stream->InitializeFromMemory(const_cast<uint8_t*>(wicData), static_cast<DWORD>(wicDataSize));
    if (FAILED(hr))
        return hr;
    ComPtr<IWICBitmapDecoder> decoder;
    hr = factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                          decoder.GetAddressOf());
    if (FAILED(hr))
        return hr;
    ComPtr<IWICBitmapFrameDecode> frame;
    hr = decoder->GetFrame(0, frame.GetAddressOf());
    if (FAILED(hr))
        return hr;
    hr = LoadFromFrame(device, factory, frame.Get(), maxsize, resourceFlags, loadFlags, texture, decodedData,
                       subresource, format);
    if (FAILED(hr))
        return hr;
    (*texture)->SetName(L"WICTextureLoader");
    return S_OK;
}

HRESULT LoadTextureFromFile(ID3D12Device* device, const wchar_t* fileName, ID3D12Resource** texture,
                            std::unique_ptr<uint8_t[]>& decodedData, D3D12_SUBRESOURCE_DATA& subresource,
                            DXGI_FORMAT* format, size_t maxsize) {
    // With neither mip flag set the texture has one level, which the single returned subresource
    // fills completely.
    return LoadWICTextureFromFileEx(device, fileName, maxsize, D3D12_RESOURCE_FLAG_NONE, WIC_LOADER_DEFAULT,
                                    texture, decodedData, subresource, format);
}

}  // namespace DirectX
