// Linux stand-in for <objidl.h>: the stream interfaces the imaging component reads from.
// Method order follows the COM vtables of the real interfaces.
#pragma once

#include <windows.h>

#ifndef _FILETIME_
#define _FILETIME_
// Declares the COM byte-stream contract: ISequentialStream moves bytes at a current position, and
// IStream adds seeking, sizing, copying and Stat, which reports through STATSTG. The guard around
// FILETIME lets another header that uses the same macro supply the type first. A FILETIME is one
// 64-bit count split in two, rebuilt as (high << 32) | low.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;
#endif

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;

// Origins for IStream::Seek, whose move is signed: -4 with STREAM_SEEK_END lands four bytes before
// the end.
typedef enum tagSTREAM_SEEK {
    STREAM_SEEK_SET = 0,
    STREAM_SEEK_CUR = 1,
    STREAM_SEEK_END = 2,
} STREAM_SEEK;

// STATFLAG_NONAME makes Stat skip pwcsName, which the caller would otherwise have to free with
// CoTaskMemFree.
typedef enum tagSTATFLAG {
    STATFLAG_DEFAULT = 0,
    STATFLAG_NONAME = 1,
    STATFLAG_NOOPEN = 2,
} STATFLAG;

typedef enum tagSTGTY {
    STGTY_STORAGE = 1,
    STGTY_STREAM = 2,
    STGTY_LOCKBYTES = 3,
    STGTY_PROPERTY = 4,
} STGTY;

// The type field holds an STGTY value, and cbSize is the stream's length in bytes.
struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

// The top bit is set in these codes, so the cast to HRESULT gives a negative number and FAILED is
// true.
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001L)
#define STG_E_ACCESSDENIED ((HRESULT)0x80030005L)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009L)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070L)

// Read can succeed with fewer bytes than asked for at the end of the stream, so rely on the
// returned count.
MIDL_INTERFACE("0c733a30-2a1c-11ce-ade5-00aa0044773a")
ISequentialStream : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Read(void* data, ULONG size, ULONG* read) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG size, ULONG* written) = 0;
};
__CRT_UUID_DECL(ISequentialStream, 0x0c733a30, 0x2a1c, 0x11ce, 0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3a)

MIDL_INTERFACE("0000000c-0000-0000-C000-000000000046")
IStream : public ISequentialStream {
    virtual HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                           ULARGE_INTEGER * newPosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER newSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyTo(IStream * target, ULARGE_INTEGER size, ULARGE_INTEGER * read,
                                             ULARGE_INTEGER * written) = 0;
    virtual HRESULT STDMETHODCALLTYPE Commit(DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
    virtual HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size,
                                                 DWORD lockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size,
                                                   DWORD lockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG * stat, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IStream * *clone) = 0;
};
// Clone gives a second stream over the same bytes with its own seek position.
__CRT_UUID_DECL(IStream, 0x0000000c, 0x0000, 0x0000, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)

interface IEnumString;
interface IEnumUnknown;
