// PropVariantClear for the value kinds the platform hands out.
#include <objbase.h>
#include <propidl.h>

// Frees what the value owns according to its vt tag, so the tag must match the union member that
// was filled in.
EXTERN_C HRESULT WINAPI PropVariantClear(PROPVARIANT* value) {
    if (!value)
        return E_INVALIDARG;
    switch (value->vt) {
        case VT_LPSTR:
            CoTaskMemFree(value->pszVal);
            break;
        case VT_LPWSTR:
            CoTaskMemFree(value->pwszVal);
            break;
        case VT_CLSID:
            CoTaskMemFree(value->puuid);
            break;
        case VT_BLOB:
            CoTaskMemFree(value->blob.pBlobData);
            break;
        case VT_UNKNOWN:
            // An interface value may hold null, which has no reference to give up.
            if (value->punkVal)
                value->punkVal->Release();
            break;
        // The elements are plain integers in one block, so a single free is enough.
        case VT_VECTOR | VT_UI1:
            CoTaskMemFree(value->caub.pElems);
            break;
        case VT_VECTOR | VT_UI2:
            CoTaskMemFree(value->caui.pElems);
            break;
        case VT_VECTOR | VT_UI4:
            CoTaskMemFree(value->caul.pElems);
            break;
        // Plain numbers live inside the variant and own no memory.
        default:
            break;
    }
    // Resets the tag to VT_EMPTY, so clearing the same variant again frees nothing twice.
    PropVariantInit(value);
    return S_OK;
}
