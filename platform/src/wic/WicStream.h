// IWICStream over a ByteBlock: read-only, seekable. Decoders made from it read the block directly.
#pragma once

#include "wic/ByteBlock.h"
#include "com/ComObject.h"

#include <wincodec.h>

#include <mutex>

namespace sw::wic {

// Give it bytes once, through InitializeFromFilename or InitializeFromMemory, before reading; the
// other two initialisers return E_NOTIMPL, as do CopyTo and Clone.
class WicStream final : public ComObject<IWICStream, IStream, ISequentialStream, IUnknown> {
  public:
    // The bytes behind our own stream, or null for a stream of another kind or one not initialised.
    static std::shared_ptr<const ByteBlock> BytesOf(IStream* stream);

    // ISequentialStream
    HRESULT STDMETHODCALLTYPE Read(void* data, ULONG size, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG size, ULONG* written) override;
    // IStream
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER newSize) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                                     ULARGE_INTEGER* written) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD lockType) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size,
                                           DWORD lockType) override;
    // Fills in the type and the size and ignores `flags`; the other fields are zero.
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override;
    // IWICStream
    HRESULT STDMETHODCALLTYPE InitializeFromIStream(IStream* stream) override;
    HRESULT STDMETHODCALLTYPE InitializeFromFilename(LPCWSTR fileName, DWORD access) override;
    HRESULT STDMETHODCALLTYPE InitializeFromMemory(WICInProcPointer memory, DWORD size) override;
    HRESULT STDMETHODCALLTYPE InitializeFromIStreamRegion(IStream* stream, ULARGE_INTEGER offset,
                                                          ULARGE_INTEGER maxSize) override;

  private:
    // Shared last step of both working initialisers; it takes the lock itself, so callers must not
    // hold m_mutex.
    HRESULT Attach(std::shared_ptr<const ByteBlock> bytes);

    // Held while the block and the position are used together, so a Seek on another thread cannot
    // move the position between Read's bounds check and its copy.
    std::mutex m_mutex;
    // Null means not initialised. Once set it is not replaced, and holders of a copy from BytesOf
    // share it.
    std::shared_ptr<const ByteBlock> m_bytes;
    // Byte offset of the next Read; it may lie beyond the end of the block.
    uint64_t m_position = 0;
};

}  // namespace sw::wic
