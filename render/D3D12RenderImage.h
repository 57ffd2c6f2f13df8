// The image renderer of -image: one picture from an image file, stretched into each eye half of the
// surface. The console can name another file; the next frame loads and shows it.
#pragma once

#include <string>

#include "render/ImageFileRequest.h"
#include "render/RendererCore.h"

class D3D12RenderImage : public RendererCore {
  public:
    // Creates the device on `adapter` (a failure ends the program) and keeps `imagePath`, which is
    // first read by LoadPipeline on the worker.
    D3D12RenderImage(IDXGIAdapter* adapter, const wchar_t* imagePath);

    // Opens `count` (2 to 4) shared surfaces of `format` as render targets, builds the pipeline and
    // uploads the picture. False when the picture cannot be loaded: the loader's failure line is
    // printed and the renderer must not render.
    bool Initialize(UINT count, const HANDLE* handles, DXGI_FORMAT format);
    void OpenRenderTargets(UINT count, const HANDLE* handles, DXGI_FORMAT format);
    bool LoadPipeline();

    // Records, submits and waits for one frame; serves a pending SetImageFile first.
    void Render();

    // Any thread: the next frame loads `path`. If it cannot be loaded, the failure line is printed
    // and the previous picture stays.
    void SetImageFile(const wchar_t* path);

    // Inside Render: replaces the texture with the requested file, recording the upload into the open
    // list through `uploadBuffer`, which the caller keeps until the frame's fence has passed.
    void UpdateImageTexture(Microsoft::WRL::ComPtr<ID3D12Resource>& uploadBuffer);
    // Signals the queue and waits until the GPU has caught up.
    void WaitForPreviousFrame();

  private:
    struct DecodedPicture;

    void CreateSrvHeap();
    void CreateImageRootSignature();
    HRESULT LoadPicture(DecodedPicture* picture) const;
    // Records the copy of `picture` into its texture and the move to the pixel-shader state, then
    // makes it the texture the SRV shows. `uploadBuffer` receives the staging buffer.
    void UploadPicture(DecodedPicture& picture, Microsoft::WRL::ComPtr<ID3D12Resource>& uploadBuffer,
                       const char* functionName);

    std::wstring m_imagePath;  // the worker's: the file of the current (or last requested) picture
    Microsoft::WRL::ComPtr<ID3D12DescriptorHeap> m_srvHeap;
    Microsoft::WRL::ComPtr<ID3D12Resource> m_texture;
    ImageFileRequest m_request;
};
