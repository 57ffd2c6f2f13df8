/*
 * Stores a heap's descriptors in one array and converts between handles and records: a handle is a
 * record's address, and only the GPU lookup checks it against the heap.
 */
#include "d3d12/DescriptorHeap.h"

#include "d3d12/Validation.h"

namespace sw {

// At least one record is allocated, but AtGpuHandle compares with NumDescriptors, so the spare one
// of an empty heap is not found through it.
DescriptorHeap::DescriptorHeap(Device* device, const D3D12_DESCRIPTOR_HEAP_DESC& desc)
    : DeviceChild(device),
      m_desc(desc),
      m_descriptors(new Descriptor[desc.NumDescriptors ? desc.NumDescriptors : 1]) {}

D3D12_CPU_DESCRIPTOR_HANDLE DescriptorHeap::GetCPUDescriptorHandleForHeapStart() {
    return {reinterpret_cast<SIZE_T>(m_descriptors.get())};
}

D3D12_GPU_DESCRIPTOR_HANDLE DescriptorHeap::GetGPUDescriptorHandleForHeapStart() {
    if (!(m_desc.Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE)) {
        SW_VALIDATION_ERROR("GetGPUDescriptorHandleForHeapStart: heap '%s' is not shader-visible",
                            Name().c_str());
        return {0};
    }
    return {reinterpret_cast<UINT64>(m_descriptors.get())};
}

const Descriptor* DescriptorHeap::AtGpuHandle(uint64_t handle) const {
    if (!(m_desc.Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE))
        return nullptr;
    const auto start = reinterpret_cast<uint64_t>(m_descriptors.get());
    // Checked before subtracting, as the unsigned difference would wrap. After that, an offset of
    // two records gives index 2, and one that falls inside a record gives null.
    if (handle < start)
        return nullptr;
    const uint64_t offset = handle - start;
    if (offset % sizeof(Descriptor) != 0 || offset / sizeof(Descriptor) >= m_desc.NumDescriptors)
        return nullptr;
    return &m_descriptors[offset / sizeof(Descriptor)];
}

Descriptor* DescriptorAt(D3D12_CPU_DESCRIPTOR_HANDLE handle) {
    return reinterpret_cast<Descriptor*>(handle.ptr);
}

}  // namespace sw
