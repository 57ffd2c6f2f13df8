// Timestamp queries on the queue: a timestamp is taken when the queue reaches EndQuery, after
// everything recorded before it has been written.
#include "d3d12/Executor.h"
#include "d3d12/QueryHeap.h"

#include <cstring>
#include <mutex>

namespace sw {

void Executor::Run(const cmd::EndQuery& c) {
    // A clear still pending belongs to the work before the timestamp.
    ResolveClear();
    c.heap->Write(c.index, GpuTimestampNow());
}

void Executor::Run(const cmd::ResolveQuery& c) {
    ResolveClear();
    // As with copies, a destination in the wrong state is reported and written all the same.
    Use(c.dst.Get(), 0, D3D12_RESOURCE_STATE_COPY_DEST, "ResolveQueryData");
    const Resource::WriteLock lock(*c.dst);
    for (uint32_t i = 0; i < c.count; ++i) {
        const uint64_t value = c.heap->Read(c.start + i);
        std::memcpy(c.dst->Data() + c.offset + 8 * i, &value, sizeof value);
    }
}

}  // namespace sw
