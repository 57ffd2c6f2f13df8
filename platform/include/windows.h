// Linux stand-in for <windows.h>: the base types come from DirectX-Headers' adapter, and this file
// declares the slice of Win32 the tool and the simulated driver call. Implemented in libvrdplatform.
#pragma once

#include <wsl/winadapter.h>

#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cwchar>

typedef void* HMODULE;
typedef HMODULE HINSTANCE;
typedef long long (*FARPROC)();
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef DWORD* LPDWORD;
typedef BOOL* PBOOL;
typedef BOOL* LPBOOL;

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

#define ERROR_SUCCESS 0u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_HANDLE_EOF 38u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_ENVVAR_NOT_FOUND 203u
#define ERROR_NO_UNICODE_TRANSLATION 1113u
#define ERROR_DLL_INIT_FAILED 1114u
#define ERROR_NOT_FOUND 1168u

#define FACILITY_WIN32 7
#define HRESULT_FROM_WIN32(x) \
    ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x)&0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000)))

// Events and waits.
EXTERN_C HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                                    LPCWSTR name);
EXTERN_C HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                                    LPCSTR name);
EXTERN_C BOOL WINAPI SetEvent(HANDLE event);
EXTERN_C BOOL WINAPI ResetEvent(HANDLE event);
EXTERN_C DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
EXTERN_C BOOL WINAPI CloseHandle(HANDLE handle);
EXTERN_C DWORD WINAPI GetLastError(void);
EXTERN_C void WINAPI SetLastError(DWORD error);
EXTERN_C void WINAPI Sleep(DWORD milliseconds);

// Threads: the handle is signalled when the thread ends.
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);
EXTERN_C HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                                    LPDWORD threadId);
EXTERN_C DWORD WINAPI GetCurrentThreadId(void);
// A handle to a running thread by its id; CancelSynchronousIo needs THREAD_TERMINATE access.
#define THREAD_TERMINATE 0x0001u
EXTERN_C HANDLE WINAPI OpenThread(DWORD desiredAccess, BOOL inheritHandle, DWORD threadId);
// Makes the thread's blocking read or write fail as cancelled (the C runtime then reports end of input).
EXTERN_C BOOL WINAPI CancelSynchronousIo(HANDLE thread);

// Console control events. Here SIGINT is Ctrl-C and SIGTERM is Ctrl-Break; the handlers run on a thread
// of their own, most recently added first, and when none returns TRUE the process ends at once.
#define CTRL_C_EVENT 0u
#define CTRL_BREAK_EVENT 1u
#define CTRL_CLOSE_EVENT 2u
#define CTRL_LOGOFF_EVENT 5u
#define CTRL_SHUTDOWN_EVENT 6u
typedef BOOL(WINAPI* PHANDLER_ROUTINE)(DWORD ctrlType);
EXTERN_C BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);

// One-time initialisation.
typedef union _RTL_RUN_ONCE {
    PVOID Ptr;
} INIT_ONCE, *PINIT_ONCE, *LPINIT_ONCE;
#define INIT_ONCE_STATIC_INIT \
    { 0 }
typedef BOOL(WINAPI* PINIT_ONCE_FN)(PINIT_ONCE initOnce, PVOID parameter, PVOID* context);
EXTERN_C BOOL WINAPI InitOnceExecuteOnce(PINIT_ONCE initOnce, PINIT_ONCE_FN initFn, PVOID parameter,
                                         LPVOID* context);

// Environment.
EXTERN_C DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
EXTERN_C DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);

// Libraries: "x.dll" loads "libx.so", first from the executable's folder. A library that exports
// DllMain is told DLL_PROCESS_ATTACH when first loaded, and DLL_PROCESS_DETACH when freed (reserved
// null) or when ExitProcess ends the process (reserved non-null), as on Windows.
#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
typedef BOOL(WINAPI* PDLL_MAIN)(HINSTANCE instance, DWORD reason, LPVOID reserved);
EXTERN_C HMODULE WINAPI LoadLibraryW(LPCWSTR fileName);
EXTERN_C FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
EXTERN_C BOOL WINAPI FreeLibrary(HMODULE module);

// Ends the process with `exitCode`: the loaded libraries' detach handlers run (newest first), the
// standard output streams are flushed, and nothing else runs: no exit handlers, no destructors.
// STATUS_CONTROL_C_EXIT, the status of a process that Ctrl-C ended on Windows, ends it here as the
// console signal last handled (SIGINT, or SIGTERM) would have: a parent sees 128 + its number.
EXTERN_C __attribute__((noreturn)) void WINAPI ExitProcess(UINT exitCode);
#define STATUS_CONTROL_C_EXIT ((DWORD)0xC000013AL)

// Time.
EXTERN_C ULONGLONG WINAPI GetTickCount64(void);
EXTERN_C BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
EXTERN_C BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// C runtime functions of the Windows CRT that glibc lacks.
typedef int errno_t;
EXTERN_C errno_t fopen_s(FILE** file, const char* fileName, const char* mode);
EXTERN_C errno_t _wfopen_s(FILE** file, const wchar_t* fileName, const wchar_t* mode);
// A line longer than the buffer goes to the invalid-parameter handler first (see below).
EXTERN_C char* gets_s(char* buffer, size_t size);
// Called when a checked function rejects a parameter; the function fails as documented only when the
// handler returns. With none set, the process ends at once (the CRT's default).
typedef void(__cdecl* _invalid_parameter_handler)(const wchar_t* expression, const wchar_t* function,
                                                  const wchar_t* file, unsigned int line, uintptr_t reserved);
EXTERN_C _invalid_parameter_handler _set_invalid_parameter_handler(_invalid_parameter_handler handler);
EXTERN_C _invalid_parameter_handler _get_invalid_parameter_handler(void);
EXTERN_C errno_t strerror_s(char* buffer, size_t size, int errnum);
EXTERN_C errno_t strcpy_s(char* dest, size_t destSize, const char* src);
EXTERN_C errno_t wcscpy_s(wchar_t* dest, size_t destSize, const wchar_t* src);
EXTERN_C errno_t mbstowcs_s(size_t* converted, wchar_t* dest, size_t destSize, const char* src, size_t count);
EXTERN_C errno_t wcstombs_s(size_t* converted, char* dest, size_t destSize, const wchar_t* src, size_t count);
#ifndef _TRUNCATE
#define _TRUNCATE ((size_t)-1)
#endif
#ifndef STRUNCATE
#define STRUNCATE 80
#endif
EXTERN_C int sprintf_s(char* buffer, size_t size, const char* format, ...);
EXTERN_C int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, ...);

#define ZeroMemory(dest, size) memset((dest), 0, (size))
#define CopyMemory(dest, src, size) memcpy((dest), (src), (size))
