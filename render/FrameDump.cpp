#include "render/FrameDump.h"

#include <d3d11on12.h>
#include <wrl/client.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "render/BmpFile.h"
#include "render/PixelConversion.h"
#include "comcall/ReturnedStruct.h"

using Microsoft::WRL::ComPtr;

namespace {

// Owns the output stream for the length of one dump. A file that cannot be opened or written is
// reported with its name and the C runtime's reason, one line on standard error.
class OutputFile {
  public:
    OutputFile(const char* fileName, const char* functionName)
        : m_fileName(fileName), m_functionName(functionName) {
        const errno_t error = fopen_s(&m_file, fileName, "wb");
        if (error != 0) {
            m_file = nullptr;
            Report("open", error);
        }
    }
    ~OutputFile() {
        if (m_file)
            fclose(m_file);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    // Writes the whole buffer and closes the file; true when all of it was stored.
    bool WriteAndClose(const std::vector<uint8_t>& bytes) {
        const bool written = fwrite(bytes.data(), bytes.size(), 1, m_file) == 1;
        const int writeError = errno;
        const bool closed = fclose(m_file) == 0;
        const int closeError = errno;
        m_file = nullptr;
        if (!written || !closed) {
            Report("write", !written ? writeError : closeError);
            // Part of a picture is worse than none: a full disk leaves no file behind.
            remove(m_fileName);
            return false;
        }
        return true;
    }

  private:
    void Report(const char* action, int error) const {
        char reason[128];
        strerror_s(reason, sizeof reason, error);
        fprintf(stderr, "%s: Failed to %s frame dump file %s: %s\n", m_functionName, action, m_fileName,
                reason);
    }

    FILE* m_file = nullptr;
    const char* m_fileName;
    const char* m_functionName;
};

bool Fail(const char* functionName, const char* what) {
    fprintf(stderr, "%s: Failed to %s. Aborting frame dump.", functionName, what);
    return false;
}

}  // namespace

bool DumpRenderTargetToBMP(ID3D12Device* device, ID3D12CommandQueue* queue, ID3D12Resource* renderTarget,
                           const char* fileName, const char* functionName) {
    // Created (or truncated) first: every failure below leaves an empty file behind.
    OutputFile file(fileName, functionName);
    if (!file.IsOpen())
        return false;

    ComPtr<ID3D11Device> d3d11Device;
    ComPtr<ID3D11DeviceContext> d3d11DeviceContext;
    IUnknown* queues[] = {queue};
    if (D3D11On12CreateDevice(device, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0, queues, 1, 0,
                              &d3d11Device, &d3d11DeviceContext, nullptr) != S_OK) {
        return Fail(functionName, "create D3D11 device");
    }
    ComPtr<ID3D11On12Device> d3d11On12Device;
    if (FAILED(d3d11Device.As(&d3d11On12Device)))
        return Fail(functionName, "query the D3D11On12 device");

    // The target is in PRESENT between frames, and the present and the next frame's barrier expect it
    // there again afterwards: PRESENT is both the in- and the out-state of the wrap.
    const D3D11_RESOURCE_FLAGS d3d11Flags = {D3D11_BIND_RENDER_TARGET, 0, 0, 0};
    ComPtr<ID3D11Resource> wrappedRenderTarget;
    if (FAILED(d3d11On12Device->CreateWrappedResource(renderTarget, &d3d11Flags, D3D12_RESOURCE_STATE_PRESENT,
                                                      D3D12_RESOURCE_STATE_PRESENT,
                                                      IID_PPV_ARGS(&wrappedRenderTarget)))) {
        return Fail(functionName, "wrap the render target");
    }

    const D3D12_RESOURCE_DESC rtDesc = ReturnedStruct(renderTarget, &ID3D12Resource::GetDesc);
    const uint32_t bytesPerPixel = DumpBytesPerPixel(rtDesc.Format);
    if (bytesPerPixel == 0)
        return Fail(functionName, "convert the render target format");

    D3D11_TEXTURE2D_DESC texDesc = {};
    texDesc.Width = static_cast<UINT>(rtDesc.Width);
    texDesc.Height = rtDesc.Height;
    texDesc.MipLevels = 1;
    texDesc.ArraySize = 1;
    texDesc.Format = rtDesc.Format;
    texDesc.SampleDesc = {1, 0};
    texDesc.Usage = D3D11_USAGE_STAGING;
    texDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    const uint32_t width = texDesc.Width;
    const uint32_t height = texDesc.Height;

    ComPtr<ID3D11Texture2D> pTextureStaging;
    if (FAILED(d3d11Device->CreateTexture2D(&texDesc, nullptr, &pTextureStaging))) {
        return Fail(functionName, "create the staging texture");
    }

    // The wrapped resource is acquired around the copy and released only once the staging texture has
    // been read, so the copy is ordered with the frames on the queue.
    ID3D11Resource* wrapped[] = {wrappedRenderTarget.Get()};
    d3d11On12Device->AcquireWrappedResources(wrapped, 1);
    d3d11DeviceContext->CopyResource(pTextureStaging.Get(), wrappedRenderTarget.Get());

    D3D11_MAPPED_SUBRESOURCE mapped = {};
    const HRESULT mapResult = d3d11DeviceContext->Map(pTextureStaging.Get(), 0, D3D11_MAP_READ, 0, &mapped);
    if (FAILED(mapResult)) {
        d3d11On12Device->ReleaseWrappedResources(wrapped, 1);
        return Fail(functionName, "map the staging texture");
    }
    std::vector<uint8_t> fileBuffer = NewBmpFileBuffer(width, height);
    const auto* source = static_cast<const uint8_t*>(mapped.pData);
    for (uint32_t y = 0; y < height; ++y) {
        ConvertRowToBgra(rtDesc.Format, source + size_t(y) * mapped.RowPitch,
                         fileBuffer.data() + kBmpHeaderBytes + size_t(y) * width * 4, width);
    }
    d3d11DeviceContext->Unmap(pTextureStaging.Get(), 0);
    d3d11On12Device->ReleaseWrappedResources(wrapped, 1);
    // Submits the transition back to the out-state before the next frame is recorded.
    d3d11DeviceContext->Flush();

    return file.WriteAndClose(fileBuffer);
}
