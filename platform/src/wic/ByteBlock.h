// The encoded bytes a decoder reads: a file mapped into memory (pages are read only as a decoder
// touches them, so memory follows what is decoded, not the file's size), or memory the caller lends
// (IWICStream::InitializeFromMemory). Decoders share it, so it outlives every frame made from it.
#pragma once

#include <wincodec.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

namespace sw::wic {

class ByteBlock {
  public:
    static std::shared_ptr<const ByteBlock> Borrow(const BYTE* data, size_t size);
    static std::shared_ptr<const ByteBlock> Own(std::vector<BYTE> bytes);
    ~ByteBlock();

    const BYTE* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    // True once a read of a mapped file found it shorter than when it was mapped (the bytes read
    // past its new end were zeros): whatever was decoded from it is not the picture.
    bool Cut() const { return m_cut.load(std::memory_order_acquire); }

  private:
    const BYTE* m_data = nullptr;
    size_t m_size = 0;
    std::vector<BYTE> m_owned;
    void* m_mapped = nullptr;  // a file mapping of m_size bytes, unmapped with the block
    std::atomic<bool> m_cut{false};

    friend HRESULT ReadWholeFile(const wchar_t* fileName, std::shared_ptr<const ByteBlock>* block);
};

// `hr` of a step that read `bytes`, or the read error a shortened file gives instead.
inline HRESULT AfterReading(const ByteBlock& bytes, HRESULT hr) {
    return bytes.Cut() ? WINCODEC_ERR_STREAMREAD : hr;
}

// Maps a whole file (guarded: see MappingGuard.h). Errors are the ones CreateFile would give: a missing file,
// a missing folder, a folder or anything else that is not a regular file (a FIFO, a device: access denied, as
// for a device path on Windows), or a name the locale cannot encode.
HRESULT ReadWholeFile(const wchar_t* fileName, std::shared_ptr<const ByteBlock>* block);

}  // namespace sw::wic
