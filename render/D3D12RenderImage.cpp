#include "render/D3D12RenderImage.h"

#include <d3dx12.h>
// The interface ids of the Direct3D 12 interfaces, for IID_PPV_ARGS and ComPtr where the compiler has no
// __uuidof of its own.
#include <dxguids/dxguids.h>

#include <cstdint>
#include <memory>

#include "image_ps.h"
#include "image_vs.h"
#include "render/CheckHResult.h"
#include "comcall/ReturnedStruct.h"
#include "render/WICTextureLoader12.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr RendererNames kNames = {
    "D3D12RenderImage::D3D12RenderImage", "D3D12RenderImage::OpenRenderTargets",
    "D3D12RenderImage::LoadPipeline",     "D3D12RenderImage::Render",
    "D3D12RenderImage::ResetCommandList", "D3D12RenderImage::WriteRenderTargetToBMP",
};
constexpr const char* kWaitForPreviousFrame = "D3D12RenderImage::WaitForPreviousFrame";
constexpr const char* kUpdateImageTexture = "D3D12RenderImage::UpdateImageTexture";

struct Vertex {
    float x, y, z;
    float u, v;
};
// Two quads, one per eye half, each mapping the whole picture: u runs left to right, v top to bottom,
// so the picture is stretched to W/2 x H whatever its own shape. Every triangle runs clockwise on the
// target.
constexpr Vertex kQuads[] = {
    {-1.0f, 1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 1.0f, 0.0f},   {0.0f, -1.0f, 0.0f, 1.0f, 1.0f},
    {0.0f, -1.0f, 0.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f}, {-1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f, 0.0f},  {1.0f, 1.0f, 0.0f, 1.0f, 0.0f},   {1.0f, -1.0f, 0.0f, 1.0f, 1.0f},
    {1.0f, -1.0f, 0.0f, 1.0f, 1.0f}, {0.0f, -1.0f, 0.0f, 0.0f, 1.0f},  {0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
};
static_assert(sizeof(kQuads) == 240);
constexpr UINT kTriangleCount = sizeof(kQuads) / sizeof(Vertex) / 3;

// Never seen on a target of target 0's size: the quads cover the whole viewport and replace it.
constexpr float kClearColor[4] = {0.55f, 0.1f, 0.35f, 1.0f};

}  // namespace

// One decoded file: the new texture (COMMON state, nothing in it yet), the pixels for its upload and
// the format the loader chose, which the view takes.
struct D3D12RenderImage::DecodedPicture {
    ComPtr<ID3D12Resource> texture;
    std::unique_ptr<uint8_t[]> decodedImage;
    D3D12_SUBRESOURCE_DATA textureDataBird = {};
    DXGI_FORMAT pix_format = DXGI_FORMAT_UNKNOWN;
};

D3D12RenderImage::D3D12RenderImage(IDXGIAdapter* adapter, const wchar_t* imagePath)
    : RendererCore(adapter, kNames), m_imagePath(imagePath) {}

bool D3D12RenderImage::Initialize(UINT count, const HANDLE* handles, DXGI_FORMAT format) {
    // The pipeline needs the targets' format and the size of target 0.
    OpenRenderTargets(count, handles, format);
    return LoadPipeline();
}

void D3D12RenderImage::OpenRenderTargets(UINT count, const HANDLE* handles, DXGI_FORMAT format) {
    OpenSharedTargets(count, handles);
    CreateRtvHeap();
    CreateSrvHeap();
    CreateRenderTargetViews(format);
}

void D3D12RenderImage::CreateSrvHeap() {
    // One descriptor, the picture's view; shader-visible so the frame's table can point at it.
    D3D12_DESCRIPTOR_HEAP_DESC srvHeapDesc = {};
    srvHeapDesc.Type = D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV;
    srvHeapDesc.NumDescriptors = 1;
    srvHeapDesc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
    srvHeapDesc.NodeMask = 0;
    CheckHResult(m_device->CreateDescriptorHeap(&srvHeapDesc, IID_PPV_ARGS(&m_srvHeap)),
                 m_names.openRenderTargets, __LINE__);
}

void D3D12RenderImage::CreateImageRootSignature() {
    // A device without root signature 1.1 gets the same signature as 1.0, range flags dropped; the
    // query's own failure means exactly that.
    D3D12_FEATURE_DATA_ROOT_SIGNATURE featureData = {};
    featureData.HighestVersion = D3D_ROOT_SIGNATURE_VERSION_1_1;
    if (FAILED(
            m_device->CheckFeatureSupport(D3D12_FEATURE_ROOT_SIGNATURE, &featureData, sizeof(featureData))))
        featureData.HighestVersion = D3D_ROOT_SIGNATURE_VERSION_1_0;

    // The picture in t0, seen by the pixel stage only.
    CD3DX12_DESCRIPTOR_RANGE1 ranges[1];
    ranges[0].Init(D3D12_DESCRIPTOR_RANGE_TYPE_SRV, 1, 0, 0, D3D12_DESCRIPTOR_RANGE_FLAG_DATA_STATIC);
    CD3DX12_ROOT_PARAMETER1 rootParameters[1];
    rootParameters[0].InitAsDescriptorTable(1, &ranges[0], D3D12_SHADER_VISIBILITY_PIXEL);

    // Nearest texel; outside the picture (never reached by the quads' coordinates) transparent black.
    D3D12_STATIC_SAMPLER_DESC sampler = {};
    sampler.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
    sampler.AddressU = D3D12_TEXTURE_ADDRESS_MODE_BORDER;
    sampler.AddressV = D3D12_TEXTURE_ADDRESS_MODE_BORDER;
    sampler.AddressW = D3D12_TEXTURE_ADDRESS_MODE_BORDER;
    sampler.MipLODBias = 0.0f;
    sampler.MaxAnisotropy = 0;
    sampler.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
    sampler.BorderColor = D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK;
    sampler.MinLOD = 0.0f;
    sampler.MaxLOD = D3D12_FLOAT32_MAX;
    sampler.ShaderRegister = 0;
    sampler.RegisterSpace = 0;
    sampler.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;

    CD3DX12_VERSIONED_ROOT_SIGNATURE_DESC rootSignatureDesc;
    rootSignatureDesc.Init_1_1(1, rootParameters, 1, &sampler,
                               D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT);
    ComPtr<ID3DBlob> signature;
    ComPtr<ID3DBlob> error;  // received, never shown
    CheckHResult(D3DX12SerializeVersionedRootSignature(&rootSignatureDesc, featureData.HighestVersion,
                                                       &signature, &error),
                 m_names.loadPipeline, __LINE__);
    CheckHResult(m_device->CreateRootSignature(0, signature->GetBufferPointer(), signature->GetBufferSize(),
                                               IID_PPV_ARGS(&m_rootSignature)),
                 m_names.loadPipeline, __LINE__);
}

bool D3D12RenderImage::LoadPipeline() {
    CreateImageRootSignature();
    SetViewportToTarget0();

    const D3D12_INPUT_ELEMENT_DESC layout[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    };
    CreatePipelineState({g_image_vs, sizeof(g_image_vs)}, {g_image_ps, sizeof(g_image_ps)}, layout, 2);
    CreateCommandQueue();
    CreateCommandAllocator();
    // Left open: the picture's upload is recorded into it below.
    CreateCommandList(m_pipelineState.Get());
    CreateVertexBuffer(kQuads, sizeof(kQuads), sizeof(Vertex));

    // A picture that cannot be loaded is the operator's mistake, not a fault of the program: the test
    // ends in order and gives the display back.
    DecodedPicture picture;
    if (!ReportHResult(LoadPicture(&picture), m_names.loadPipeline, __LINE__))
        return false;
    ComPtr<ID3D12Resource> textureUploadHeap;
    UploadPicture(picture, textureUploadHeap, m_names.loadPipeline);

    CheckHResult(m_commandList->Close(), m_names.loadPipeline, __LINE__);
    ID3D12CommandList* ppCommandLists[] = {m_commandList.Get()};
    m_commandQueue->ExecuteCommandLists(1, ppCommandLists);
    CreateFence();
    // The upload buffer may go only once the copy has run.
    WaitForPreviousFrame();
    return true;
}

HRESULT D3D12RenderImage::LoadPicture(DecodedPicture* picture) const {
    return DirectX::LoadTextureFromFile(m_device.Get(), m_imagePath.c_str(), picture->texture.GetAddressOf(),
                                        picture->decodedImage, picture->textureDataBird, &picture->pix_format,
                                        0);
}

void D3D12RenderImage::UploadPicture(DecodedPicture& picture, ComPtr<ID3D12Resource>& uploadBuffer,
                                     const char* functionName) {
    // The staging buffer is laid out as the device's copyable footprint of the texture, row pitch
    // aligned as a copy requires.
    const UINT64 uploadSize = GetRequiredIntermediateSize(picture.texture.Get(), 0, 1);
    const CD3DX12_HEAP_PROPERTIES uploadHeap(D3D12_HEAP_TYPE_UPLOAD);
    const CD3DX12_RESOURCE_DESC bufferDesc = CD3DX12_RESOURCE_DESC::Buffer(uploadSize);
    CheckHResult(m_device->CreateCommittedResource(&uploadHeap, D3D12_HEAP_FLAG_NONE, &bufferDesc,
                                                   D3D12_RESOURCE_STATE_GENERIC_READ, nullptr,
                                                   IID_PPV_ARGS(uploadBuffer.ReleaseAndGetAddressOf())),
                 functionName, __LINE__);

    // The texture was created in COPY_DEST, where the barrier then starts.
    UpdateSubresources(m_commandList.Get(), picture.texture.Get(), uploadBuffer.Get(), 0, 0, 1,
                       &picture.textureDataBird);
    const CD3DX12_RESOURCE_BARRIER toShader = CD3DX12_RESOURCE_BARRIER::Transition(
        picture.texture.Get(), D3D12_RESOURCE_STATE_COPY_DEST, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    m_commandList->ResourceBarrier(1, &toShader);

    // The view takes the loader's format, which may differ from the previous picture's. The GPU has
    // finished every earlier frame, so the old texture and its descriptor may go at once.
    m_texture = picture.texture;
    D3D12_SHADER_RESOURCE_VIEW_DESC srvDesc = {};
    srvDesc.Format = picture.pix_format;
    srvDesc.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
    srvDesc.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    srvDesc.Texture2D.MostDetailedMip = 0;
    srvDesc.Texture2D.MipLevels = 1;
    srvDesc.Texture2D.PlaneSlice = 0;
    srvDesc.Texture2D.ResourceMinLODClamp = 0.0f;
    m_device->CreateShaderResourceView(
        m_texture.Get(), &srvDesc,
        ReturnedStruct(m_srvHeap.Get(), &ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart));

    // Already in the upload buffer.
    picture.decodedImage.reset();
}

void D3D12RenderImage::WaitForPreviousFrame() {
    SignalAndWait(kWaitForPreviousFrame);
}

void D3D12RenderImage::SetImageFile(const wchar_t* path) {
    m_request.Set(path);
}

void D3D12RenderImage::UpdateImageTexture(ComPtr<ID3D12Resource>& uploadBuffer) {
    // A name typed at the console may name nothing loadable: report it and keep the picture shown.
    DecodedPicture picture;
    if (!ReportHResult(LoadPicture(&picture), kUpdateImageTexture, __LINE__))
        return;
    UploadPicture(picture, uploadBuffer, kUpdateImageTexture);
}

void D3D12RenderImage::Render() {
    // A new picture's upload buffer belongs to this frame and goes once its fence has passed.
    ComPtr<ID3D12Resource> textureUploadHeap;

    const D3D12_CPU_DESCRIPTOR_HANDLE rtvHandle = BeginFrame();
    ID3D12DescriptorHeap* ppHeaps[] = {m_srvHeap.Get()};
    m_commandList->SetDescriptorHeaps(1, ppHeaps);
    m_commandList->SetGraphicsRootDescriptorTable(
        0, ReturnedStruct(m_srvHeap.Get(), &ID3D12DescriptorHeap::GetGPUDescriptorHandleForHeapStart));
    SetViewportAndScissor();

    // Before the first draw, so the frame that serves the request already shows the new picture.
    if (m_request.Take(&m_imagePath))
        UpdateImageTexture(textureUploadHeap);

    // The two left triangles, then the two right ones.
    DrawTrianglesAndSubmit(rtvHandle, kClearColor, kTriangleCount);
}
