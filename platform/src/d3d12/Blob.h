// ID3DBlob: a buffer of bytes (serialised root signatures and their error messages).
#pragma once

#include "d3d12/D3D12ComObject.h"

#include <d3dcommon.h>

#include <string>
#include <vector>

// DirectX-Headers define no __uuidof for ID3D10Blob (= ID3DBlob).
__CRT_UUID_DECL(ID3D10Blob, 0x8ba5fb08, 0x5195, 0x40e2, 0xac, 0x58, 0x0d, 0x98, 0x9c, 0x3a, 0x01, 0x02)

namespace sw {

class Blob final : public ComObject<ID3DBlob, IUnknown> {
  public:
    explicit Blob(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    // A blob holding the text and its terminating zero, as error blobs do.
    static Blob* FromText(const std::string& text);

    LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return m_bytes.data(); }
    SIZE_T STDMETHODCALLTYPE GetBufferSize() override { return m_bytes.size(); }

  private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace sw
