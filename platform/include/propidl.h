// Linux stand-in for <propidl.h>: PROPVARIANT, the tagged value metadata queries return.
#pragma once

#include <windows.h>

#include <cstring>

// Defines a tagged value: vt names the union member that is valid. Start with PropVariantInit, let
// a query fill the value, read the member matching vt, then call PropVariantClear.
typedef unsigned short VARTYPE;
// True is -1 (all bits set) by convention, so compare with zero, not with 1.
typedef short VARIANT_BOOL;
typedef LONG SCODE;

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_FILETIME = 64,
    VT_BLOB = 65,
    VT_CLSID = 72,
    // A flag combined with an element type: VT_VECTOR | VT_UI2 is 0x1012, read through caui.
    VT_VECTOR = 0x1000,
};

typedef struct tagBLOB {
    ULONG cbSize;
    BYTE* pBlobData;
} BLOB;

typedef struct tagCAUB {
    ULONG cElems;
    UCHAR* pElems;
} CAUB;

typedef struct tagCAUI {
    ULONG cElems;
    USHORT* pElems;
} CAUI;

typedef struct tagCAUL {
    ULONG cElems;
    ULONG* pElems;
} CAUL;

// Four 16-bit fields put the union at offset 8, which keeps its 64-bit members aligned.
typedef struct tagPROPVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        CHAR cVal;
        UCHAR bVal;
        short iVal;
        USHORT uiVal;
        LONG lVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        LARGE_INTEGER hVal;
        ULARGE_INTEGER uhVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CLSID* puuid;
        BLOB blob;
        LPSTR pszVal;
        LPWSTR pwszVal;
        IUnknown* punkVal;
        CAUB caub;
        CAUI caui;
        CAUL caul;
    };
} PROPVARIANT;
typedef PROPVARIANT* LPPROPVARIANT;
// A pointer here, so callers pass &value.
typedef const PROPVARIANT* REFPROPVARIANT;

// Zeroing sets vt to VT_EMPTY but frees nothing, so calling this on a filled value leaks what it
// owns.
inline void PropVariantInit(PROPVARIANT* value) {
    std::memset(value, 0, sizeof(*value));
}

// Frees what the value owns (strings, vectors and blobs through CoTaskMemFree, interfaces through
// Release) and leaves it VT_EMPTY.
EXTERN_C HRESULT WINAPI PropVariantClear(PROPVARIANT* value);
