/*
 * Answers COM queries about one pixel format from the table entry the object was built with. Each
 * simple getter rejects a null output pointer, stores one value and succeeds. The string getters
 * share CopyString, which supports the usual two calls: ask for the length, then fetch the text.
 * Colour contexts and channel masks are not implemented and report E_NOTIMPL after clearing their
 * output.
 */
#include "wic/PixelFormatInfo.h"

#include "debug/Debug.h"

#include <cwchar>

namespace sw::wic {
namespace {

// The string rules of the component-info getters: the length with its terminator is always
// reported, and a buffer too small for it is an error.
HRESULT CopyString(const wchar_t* text, UINT size, WCHAR* out, UINT* actual) {
    if (!actual)
        return E_INVALIDARG;
    const UINT length = static_cast<UINT>(std::wcslen(text)) + 1;
    *actual = length;
    // A null buffer with size 0 is the length query; a null buffer with any other size is a
    // contradiction and fails.
    if (!out)
        return size == 0 ? S_OK : E_INVALIDARG;
    if (size < length)
        return WINCODEC_ERR_INSUFFICIENTBUFFER;
    // The terminator is copied as well, since length includes it.
    std::wmemcpy(out, text, length);
    return S_OK;
}

}  // namespace

HRESULT PixelFormatInfo::GetComponentType(WICComponentType* type) {
    if (!type)
        return E_INVALIDARG;
    *type = WICPixelFormat;
    return S_OK;
}

// The format's own GUID serves as the component's class id, so this matches GetFormatGUID.
HRESULT PixelFormatInfo::GetCLSID(CLSID* clsid) {
    if (!clsid)
        return E_INVALIDARG;
    *clsid = *m_desc.guid;
    return S_OK;
}

HRESULT PixelFormatInfo::GetSigningStatus(DWORD* status) {
    if (!status)
        return E_INVALIDARG;
    *status = 1;  // WICComponentSigned
    return S_OK;
}

HRESULT PixelFormatInfo::GetAuthor(UINT size, WCHAR* author, UINT* actual) {
    return CopyString(L"", size, author, actual);
}

HRESULT PixelFormatInfo::GetVendorGUID(GUID* vendor) {
    if (!vendor)
        return E_INVALIDARG;
    *vendor = GUID_WICPixelFormatUndefined;
    return S_OK;
}

HRESULT PixelFormatInfo::GetVersion(UINT size, WCHAR* version, UINT* actual) {
    return CopyString(L"1.0.0.0", size, version, actual);
}

HRESULT PixelFormatInfo::GetSpecVersion(UINT size, WCHAR* version, UINT* actual) {
    return CopyString(L"1.0.0.0", size, version, actual);
}

HRESULT PixelFormatInfo::GetFriendlyName(UINT size, WCHAR* name, UINT* actual) {
    return CopyString(m_desc.name, size, name, actual);
}

HRESULT PixelFormatInfo::GetFormatGUID(GUID* format) {
    if (!format)
        return E_INVALIDARG;
    *format = *m_desc.guid;
    return S_OK;
}

HRESULT PixelFormatInfo::GetColorContext(IWICColorContext** context) {
    // Cleared before failing so that a caller who releases the pointer regardless does not act on
    // a stale value.
    if (context)
        *context = nullptr;
    SW_UNIMPLEMENTED("IWICPixelFormatInfo::GetColorContext");
    return E_NOTIMPL;
}

HRESULT PixelFormatInfo::GetBitsPerPixel(UINT* bitsPerPixel) {
    if (!bitsPerPixel)
        return E_INVALIDARG;
    *bitsPerPixel = m_desc.bitsPerPixel;
    return S_OK;
}

HRESULT PixelFormatInfo::GetChannelCount(UINT* channels) {
    if (!channels)
        return E_INVALIDARG;
    *channels = m_desc.channels;
    return S_OK;
}

// Channel, size and mask buffer are ignored; the reported length is 0 and the mask is left
// untouched.
HRESULT PixelFormatInfo::GetChannelMask(UINT, UINT, BYTE*, UINT* actual) {
    if (actual)
        *actual = 0;
    SW_UNIMPLEMENTED("IWICPixelFormatInfo::GetChannelMask");
    return E_NOTIMPL;
}

HRESULT PixelFormatInfo::SupportsTransparency(BOOL* supports) {
    if (!supports)
        return E_INVALIDARG;
    *supports = m_desc.transparency ? TRUE : FALSE;
    return S_OK;
}

HRESULT PixelFormatInfo::GetNumericRepresentation(WICPixelFormatNumericRepresentation* numeric) {
    if (!numeric)
        return E_INVALIDARG;
    *numeric = m_desc.numeric;
    return S_OK;
}

}  // namespace sw::wic
