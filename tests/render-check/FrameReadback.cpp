/*
 * Copies a rendered texture from the GPU into tightly packed bytes in ordinary memory. The device
 * first reports the padded row layout a buffer copy needs, and a readback buffer of that size is
 * created. A one-off command list then copies the texture, a fence holds the CPU until the GPU is
 * done, and only then is the buffer mapped and its rows copied out without padding.
 */
#include "FrameReadback.h"

#include <d3dx12.h>
// The interface ids of the Direct3D 12 interfaces, for IID_PPV_ARGS and ComPtr where the compiler has no
// __uuidof of its own.
#include <dxguids/dxguids.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstring>

#include "comcall/ReturnedStruct.h"

using Microsoft::WRL::ComPtr;

namespace rendercheck {

namespace {

bool Succeeded(HRESULT hr, const char* what) {
    if (SUCCEEDED(hr))
        return true;
    fprintf(stderr, "render check: %s failed with 0x%08lx\n", what, static_cast<unsigned long>(hr));
    return false;
}

// Any other format is taken to have 4 bytes per texel, so a format of another size needs its own
// case here, or the rows are cut wrongly.
UINT BytesPerTexel(DXGI_FORMAT format) {
    return format == DXGI_FORMAT_R16G16B16A16_FLOAT ? 8 : 4;
}

}  // namespace

// The target must be in the PRESENT state and the queue must accept direct lists. The call blocks
// until the copy is done. If mapping fails, `texels` already has its new size but not the picture.
bool ReadBack(ID3D12Device* device, ID3D12CommandQueue* queue, ID3D12Resource* target, FrameTexels* texels) {
    D3D12_RESOURCE_DESC desc = ReturnedStruct(target, &ID3D12Resource::GetDesc);
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint = {};
    UINT rows = 0;
    UINT64 rowBytes = 0;
    UINT64 total = 0;
    // Rows in the buffer start at multiples of 256 bytes: 100 texels of 4 bytes fill 400 bytes but
    // take a RowPitch of 512.
    device->GetCopyableFootprints(&desc, 0, 1, 0, &footprint, &rows, &rowBytes, &total);

    const CD3DX12_HEAP_PROPERTIES readbackHeap(D3D12_HEAP_TYPE_READBACK);
    const CD3DX12_RESOURCE_DESC bufferDesc = CD3DX12_RESOURCE_DESC::Buffer(total);
    ComPtr<ID3D12Resource> buffer;
    ComPtr<ID3D12CommandAllocator> allocator;
    ComPtr<ID3D12GraphicsCommandList> list;
    ComPtr<ID3D12Fence> fence;
    if (!Succeeded(
            device->CreateCommittedResource(&readbackHeap, D3D12_HEAP_FLAG_NONE, &bufferDesc,
                                            D3D12_RESOURCE_STATE_COPY_DEST, nullptr, IID_PPV_ARGS(&buffer)),
            "creating the readback buffer") ||
        !Succeeded(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)),
                   "CreateCommandAllocator") ||
        !Succeeded(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                             IID_PPV_ARGS(&list)),
                   "CreateCommandList") ||
        !Succeeded(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), "CreateFence"))
        return false;

    const CD3DX12_RESOURCE_BARRIER toCopy = CD3DX12_RESOURCE_BARRIER::Transition(
        target, D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_COPY_SOURCE);
    list->ResourceBarrier(1, &toCopy);
    const CD3DX12_TEXTURE_COPY_LOCATION destination(buffer.Get(), footprint);
    const CD3DX12_TEXTURE_COPY_LOCATION source(target, 0);
    list->CopyTextureRegion(&destination, 0, 0, 0, &source, nullptr);
    // Returns the target to the state it came in, so the caller can go on using it as before.
    const CD3DX12_RESOURCE_BARRIER back = CD3DX12_RESOURCE_BARRIER::Transition(
        target, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_PRESENT);
    list->ResourceBarrier(1, &back);
    if (!Succeeded(list->Close(), "closing the copy's list"))
        return false;
    ID3D12CommandList* lists[] = {list.Get()};
    queue->ExecuteCommandLists(1, lists);

    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr)
        return Succeeded(HRESULT_FROM_WIN32(GetLastError()), "CreateEventW");
    // The signal is queued behind the copy, so the fence reaches 1 only after the copy has
    // finished. If that has already happened, SetEventOnCompletion sets the event at once and the
    // wait still ends.
    bool waited = Succeeded(queue->Signal(fence.Get(), 1), "Signal") &&
                  Succeeded(fence->SetEventOnCompletion(1, event), "SetEventOnCompletion");
    if (waited)
        WaitForSingleObject(event, INFINITE);
    CloseHandle(event);
    if (!waited)
        return false;

    texels->width = static_cast<UINT>(desc.Width);
    texels->height = desc.Height;
    texels->format = desc.Format;
    texels->bytesPerTexel = BytesPerTexel(desc.Format);
    const size_t packedRow = size_t(texels->width) * texels->bytesPerTexel;
    texels->bytes.resize(packedRow * texels->height);
    void* mapped = nullptr;
    const D3D12_RANGE readRange = {0, static_cast<SIZE_T>(total)};
    if (!Succeeded(buffer->Map(0, &readRange, &mapped), "mapping the readback buffer"))
        return false;
    // Source rows advance by RowPitch and destination rows by packedRow; a single memcpy of the
    // whole buffer would carry the padding along and skew the picture.
    for (UINT y = 0; y < texels->height; ++y) {
        memcpy(
            texels->bytes.data() + y * packedRow,
            static_cast<const uint8_t*>(mapped) + footprint.Offset + size_t(y) * footprint.Footprint.RowPitch,
            packedRow);
    }
    // An empty range tells Direct3D that the CPU wrote nothing; a null pointer would mean that the
    // whole buffer may have changed.
    const D3D12_RANGE nothingWritten = {0, 0};
    buffer->Unmap(0, &nothingWritten);
    return true;
}

}  // namespace rendercheck
