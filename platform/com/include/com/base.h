// Basic definitions shared by every COM header: OLE text types, the method declaration macros, task memory
// and the class-context flags.
//
// Decisions for this layer (it stands in for the platform's COM runtime and the parts of its class library
// that the system's code uses; it is our own code, written from the documented behaviour):
// - OLECHAR is WCHAR (char16_t): every OLE string and BSTR is UTF-16.
// - Interfaces are C++ structs with pure virtual methods and no virtual destructor, so the virtual table of an
//   interface is exactly its methods in declaration order, beginning with QueryInterface, AddRef and Release.
//   The calling convention is the platform's ordinary one (STDMETHODCALLTYPE expands to nothing).
// - Only in-process servers and single-threaded apartments exist; see com/runtime.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/time.h"  // LOCALE_*
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef LONG SCODE;
typedef short VARIANT_BOOL;
typedef double DATE;
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef DWORD HREFTYPE;

typedef union _ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER;

#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define PURE = 0
#define STDAPI extern "C" HRESULT STDAPICALLTYPE
#define STDAPI_(type) extern "C" type STDAPICALLTYPE

// Class contexts. Only in-process servers exist; the other bits are accepted and ignored.
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// Task memory: what COM hands out for the caller to free (strings from StringFromCLSID, ProgIDFromCLSID ...).
// Backed by malloc; CoTaskMemFree(nullptr) does nothing.
extern "C" {
LPVOID CoTaskMemAlloc(SIZE_T size);
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
void CoTaskMemFree(LPVOID block);
}

ZELORA_API_END
