// IWICPixelFormatInfo2 for one entry of the pixel-format table.
#pragma once

#include "wic/PixelFormatTable.h"
#include "com/ComObject.h"

#include <wincodec.h>

namespace sw::wic {

// Holds no state beyond the reference to its descriptor, and no method changes it. The base list
// names the whole interface chain, from the most derived interface down to IUnknown.
class PixelFormatInfo final
    : public ComObject<IWICPixelFormatInfo2, IWICPixelFormatInfo, IWICComponentInfo, IUnknown> {
  public:
    // Keeps a reference and makes no copy, so the descriptor must outlive the object. Entries
    // returned by FindPixelFormat qualify because they are static; a temporary would leave the
    // reference dangling.
    explicit PixelFormatInfo(const PixelFormatDesc& desc) : m_desc(desc) {}

    // IWICComponentInfo
    HRESULT STDMETHODCALLTYPE GetComponentType(WICComponentType* type) override;
    HRESULT STDMETHODCALLTYPE GetCLSID(CLSID* clsid) override;
    HRESULT STDMETHODCALLTYPE GetSigningStatus(DWORD* status) override;
    HRESULT STDMETHODCALLTYPE GetAuthor(UINT size, WCHAR* author, UINT* actual) override;
    HRESULT STDMETHODCALLTYPE GetVendorGUID(GUID* vendor) override;
    HRESULT STDMETHODCALLTYPE GetVersion(UINT size, WCHAR* version, UINT* actual) override;
    HRESULT STDMETHODCALLTYPE GetSpecVersion(UINT size, WCHAR* version, UINT* actual) override;
    HRESULT STDMETHODCALLTYPE GetFriendlyName(UINT size, WCHAR* name, UINT* actual) override;
    // IWICPixelFormatInfo
    HRESULT STDMETHODCALLTYPE GetFormatGUID(GUID* format) override;
    // Not implemented: sets the output to null and returns E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE GetColorContext(IWICColorContext** context) override;
    HRESULT STDMETHODCALLTYPE GetBitsPerPixel(UINT* bitsPerPixel) override;
    HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* channels) override;
    HRESULT STDMETHODCALLTYPE GetChannelMask(UINT channel, UINT size, BYTE* mask, UINT* actual) override;
    // IWICPixelFormatInfo2
    HRESULT STDMETHODCALLTYPE SupportsTransparency(BOOL* supports) override;
    HRESULT STDMETHODCALLTYPE GetNumericRepresentation(WICPixelFormatNumericRepresentation* numeric) override;

  private:
    // Every value specific to the format is read from here on each call.
    const PixelFormatDesc& m_desc;
};

}  // namespace sw::wic
