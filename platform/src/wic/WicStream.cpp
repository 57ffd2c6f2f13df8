/*
 * Serves reads and seeks from a block of bytes that Attach sets once, on behalf of the file name
 * and memory initialisers. One mutex guards the block and the position; until a block is attached,
 * Read, Seek and Stat answer WINCODEC_ERR_NOTINITIALIZED. Write and SetSize are refused. BytesOf
 * goes round the stream interface and hands out the block itself, leaving the position alone.
 */
#include "wic/WicStream.h"

#include "debug/Debug.h"

#include <cstring>

namespace sw::wic {

std::shared_ptr<const ByteBlock> WicStream::BytesOf(IStream* stream) {
    // Decoders read our own streams' bytes directly; any other stream is not ours to read.
    IWICStream* wic = nullptr;
    if (FAILED(stream->QueryInterface(__uuidof(IWICStream), reinterpret_cast<void**>(&wic))))
        return nullptr;
    // Answering to IWICStream does not prove the object is of this class, so the cast decides;
    // another implementation gives null.
    auto* ours = dynamic_cast<WicStream*>(wic);
    std::shared_ptr<const ByteBlock> bytes;
    if (ours) {
        std::lock_guard lock(ours->m_mutex);
        // The copied pointer shares ownership, so the bytes outlive the release of the stream
        // below.
        bytes = ours->m_bytes;
    }
    wic->Release();
    return bytes;
}

HRESULT WicStream::Attach(std::shared_ptr<const ByteBlock> bytes) {
    std::lock_guard lock(m_mutex);
    // A second initialisation fails and leaves the first block and the position as they were.
    if (m_bytes)
        return WINCODEC_ERR_WRONGSTATE;
    m_bytes = std::move(bytes);
    m_position = 0;
    return S_OK;
}

HRESULT WicStream::Read(void* data, ULONG size, ULONG* read) {
    if (!data)
        return STG_E_INVALIDPOINTER;
    std::lock_guard lock(m_mutex);
    if (!m_bytes)
        return WINCODEC_ERR_NOTINITIALIZED;
    // Seek may put the position past the end; the unsigned subtraction would then wrap. Size 100
    // and position 150 give 0 bytes left.
    const uint64_t left = m_position < m_bytes->Size() ? m_bytes->Size() - m_position : 0;
    const ULONG n = static_cast<ULONG>(std::min<uint64_t>(size, left));
    std::memcpy(data, m_bytes->Data() + m_position, n);
    // Tested after the copy: on failure `data` may have been written, but the position and `read`
    // are unchanged.
    if (m_bytes->Cut())
        return WINCODEC_ERR_STREAMREAD;
    m_position += n;
    if (read)
        *read = n;
    // A short read, including one at the end of the data, is a success reported as S_FALSE.
    return n == size ? S_OK : S_FALSE;
}

HRESULT WicStream::Write(const void*, ULONG, ULONG* written) {
    if (written)
        *written = 0;
    return STG_E_ACCESSDENIED;
}

HRESULT WicStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) {
    std::lock_guard lock(m_mutex);
    if (!m_bytes)
        return WINCODEC_ERR_NOTINITIALIZED;
    int64_t base = 0;
    switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<int64_t>(m_position);
            break;
        case STREAM_SEEK_END:
            base = static_cast<int64_t>(m_bytes->Size());
            break;
        default:
            return STG_E_INVALIDFUNCTION;
    }
    const int64_t target = base + move.QuadPart;
    // Targets before the start fail without moving the position; targets past the end are
    // accepted, and Read then returns 0 bytes.
    if (target < 0)
        return STG_E_INVALIDFUNCTION;
    m_position = static_cast<uint64_t>(target);
    if (newPosition)
        newPosition->QuadPart = m_position;
    return S_OK;
}

HRESULT WicStream::SetSize(ULARGE_INTEGER) {
    return STG_E_ACCESSDENIED;
}

HRESULT WicStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) {
    SW_UNIMPLEMENTED("IStream::CopyTo");
    return E_NOTIMPL;
}

HRESULT WicStream::Commit(DWORD) {
    // Nothing is ever written, so there is nothing to flush here or to undo in Revert.
    return S_OK;
}

HRESULT WicStream::Revert() {
    return S_OK;
}

HRESULT WicStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

HRESULT WicStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

HRESULT WicStream::Stat(STATSTG* stat, DWORD) {
    if (!stat)
        return STG_E_INVALIDPOINTER;
    std::lock_guard lock(m_mutex);
    if (!m_bytes)
        return WINCODEC_ERR_NOTINITIALIZED;
    // Clearing the structure leaves the name pointer null, so the caller has no string to free.
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = m_bytes->Size();
    return S_OK;
}

HRESULT WicStream::Clone(IStream** clone) {
    if (clone)
        *clone = nullptr;
    SW_UNIMPLEMENTED("IStream::Clone");
    return E_NOTIMPL;
}

HRESULT WicStream::InitializeFromIStream(IStream*) {
    SW_UNIMPLEMENTED("IWICStream::InitializeFromIStream");
    return E_NOTIMPL;
}

HRESULT WicStream::InitializeFromFilename(LPCWSTR fileName, DWORD access) {
    if (!fileName)
        return E_INVALIDARG;
    if (access & GENERIC_WRITE) {
        SW_UNSUPPORTED("IWICStream::InitializeFromFilename for writing");
        return E_NOTIMPL;
    }
    std::shared_ptr<const ByteBlock> bytes;
    HRESULT hr = ReadWholeFile(fileName, &bytes);
    return FAILED(hr) ? hr : Attach(std::move(bytes));
}

HRESULT WicStream::InitializeFromMemory(WICInProcPointer memory, DWORD size) {
    if (!memory)
        return E_INVALIDARG;
    return Attach(ByteBlock::Borrow(memory, size));
}

HRESULT WicStream::InitializeFromIStreamRegion(IStream*, ULARGE_INTEGER, ULARGE_INTEGER) {
    SW_UNIMPLEMENTED("IWICStream::InitializeFromIStreamRegion");
    return E_NOTIMPL;
}

}  // namespace sw::wic
