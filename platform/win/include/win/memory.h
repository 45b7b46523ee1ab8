// Memory: named shared memory (file mappings over the paging file) and the global and local memory
// functions that the clipboard and older code use.
//
// Where Linux differs, this layer decides:
// - A named mapping belongs to the station (see win/station.h): its memory is a file in the station's volatile
//   folder (0600) that every process holding a handle or a view maps. It lives as long as some process of
//   the station holds a handle or a view; after that (also when the holders died) the next creator gets
//   fresh zeroed memory and no ERROR_ALREADY_EXISTS, so contents of a past session never leak into a new one.
//   The memory is reserved when the mapping is created: a size the system cannot provide fails there with
//   ERROR_NOT_ENOUGH_MEMORY instead of faulting later. Names follow win/sync.h ("Local\X" is "X").
// - An unnamed mapping is process-private memory (an anonymous memory file), shared by its views.
// - Only mappings over the paging file (INVALID_HANDLE_VALUE) are offered; a file handle gives
//   ERROR_NOT_SUPPORTED.
// - A view keeps its mapping alive after the mapping's handles are closed. View offsets must be multiples of
//   the platform's allocation granularity (64 KiB) and a view must lie within the mapping, else
//   ERROR_MAPPED_ALIGNMENT or ERROR_ACCESS_DENIED. A handle from CreateFileMapping allows the views its page
//   protection allows; one from OpenFileMapping allows the access it asked for (the creator's protection is
//   not recorded for other processes).
// - GlobalAlloc/LocalAlloc memory lives in this process only. HGLOBAL and HLOCAL values are checked against
//   the live blocks, so a stale or foreign handle fails with ERROR_INVALID_HANDLE instead of corrupting memory.
//   A fixed block's handle is its address; a moveable block's handle is a separate value that GlobalLock
//   turns into the address. A locked moveable block is never moved by GlobalReAlloc unless GMEM_MOVEABLE
//   allows it.
#pragma once

#include <cstring>

#include "win/handles.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif
#ifndef ERROR_MAPPED_ALIGNMENT
#define ERROR_MAPPED_ALIGNMENT 1132L
#endif

#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_WRITECOPY 0x08
#define SEC_IMAGE 0x01000000
#define SEC_RESERVE 0x04000000
#define SEC_COMMIT 0x08000000
#define SEC_NOCACHE 0x10000000

#define FILE_MAP_COPY 0x0001
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_EXECUTE 0x0020
#define FILE_MAP_ALL_ACCESS 0x000F001F

// ---- File mappings ----

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name);
HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenFileMappingW(DWORD access, BOOL inherit, LPCWSTR name);
// `bytes` 0 maps from the offset to the end of the mapping.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
// `base` must be an address MapViewOfFile returned (else ERROR_INVALID_ADDRESS).
BOOL UnmapViewOfFile(LPCVOID base);
BOOL FlushViewOfFile(LPCVOID base, SIZE_T bytes);

inline HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                                DWORD maximumSizeLow, LPCSTR name) {
  return CreateFileMappingA(file, attributes, protect, maximumSizeHigh, maximumSizeLow, name);
}
template <class = void>
HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                         DWORD maximumSizeLow, LPCWSTR name) {
  return CreateFileMappingW(file, attributes, protect, maximumSizeHigh, maximumSizeLow, name);
}
inline HANDLE OpenFileMapping(DWORD access, BOOL inherit, LPCSTR name) {
  return OpenFileMappingA(access, inherit, name);
}
template <class = void>
HANDLE OpenFileMapping(DWORD access, BOOL inherit, LPCWSTR name) {
  return OpenFileMappingW(access, inherit, name);
}

// ---- Global and local memory ----

typedef HANDLE HLOCAL;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_INVALID_HANDLE 0x8000
#define GMEM_LOCKCOUNT 0x00FF
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_INVALID_HANDLE 0x8000
#define LMEM_LOCKCOUNT 0x00FF
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
// Returns NULL on success, else the handle (ERROR_INVALID_HANDLE).
HGLOBAL GlobalFree(HGLOBAL memory);
LPVOID GlobalLock(HGLOBAL memory);
// TRUE while the block stays locked; FALSE with ERROR_SUCCESS when it became unlocked, ERROR_NOT_LOCKED when it
// was not locked.
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
UINT GlobalFlags(HGLOBAL memory);
HGLOBAL GlobalHandle(LPCVOID memory);

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags);
HLOCAL LocalFree(HLOCAL memory);
LPVOID LocalLock(HLOCAL memory);
BOOL LocalUnlock(HLOCAL memory);
SIZE_T LocalSize(HLOCAL memory);
UINT LocalFlags(HLOCAL memory);
HLOCAL LocalHandle(LPCVOID memory);

#ifndef CopyMemory
#define CopyMemory(destination, source, length) memcpy((destination), (source), (length))
#endif
#ifndef MoveMemory
#define MoveMemory(destination, source, length) memmove((destination), (source), (length))
#endif
#ifndef FillMemory
#define FillMemory(destination, length, fill) memset((destination), (fill), (length))
#endif
#ifndef ZeroMemory
#define ZeroMemory(destination, length) memset((destination), 0, (length))
#endif

ZELORA_API_END
