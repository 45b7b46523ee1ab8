// The COM runtime of a process: apartments, creating objects by class identifier through the registry,
// loading and unloading in-process servers, ProgIDs, and handing interface pointers over in streams.
//
// Where Linux differs, this layer decides:
// - Only in-process servers exist. CoCreateInstance reads HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32
//   (its default value: a full path, or a module name mapped as LoadLibrary maps it), loads that shared
//   library once per process (later creations reuse it), and asks its exported DllGetClassObject for the
//   class object. Errors: REGDB_E_CLASSNOTREG (no such class or no InprocServer32 path),
//   HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) (the library cannot be loaded), CO_E_ERRORINDLL (it exports no
//   DllGetClassObject), and whatever the server answers (CLASS_E_CLASSNOTAVAILABLE ...). Other class
//   contexts than in-process are accepted and ignored; a ThreadingModel is not consulted.
// - Apartments: CoInitialize/CoInitializeEx/OleInitialize count per thread and answer S_OK the first time,
//   S_FALSE after; asking a thread for the other concurrency model answers RPC_E_CHANGED_MODE. Calls are
//   always direct: there are no proxies, so an object is called on whichever thread calls it, and the
//   apartment-threaded objects of the system must be used on the thread that made them, as the system does.
//   Creating objects, or asking for class objects, on a thread without CoInitialize answers
//   CO_E_NOTINITIALIZED, as on the platform.
// - CoFreeUnusedLibraries unloads every server loaded by this runtime whose DllCanUnloadNow answers S_OK.
//   The last CoUninitialize of the process does the same (servers that still have live objects stay).
// - CoMarshalInterThreadInterfaceInStream puts the interface pointer itself, with one reference, into a new
//   stream; CoGetInterfaceAndReleaseStream takes it out again (asking the object for the requested
//   interface) and releases the stream. A stream released without being unmarshalled releases its pointer.
// - CLSIDFromProgID reads HKEY_CLASSES_ROOT\<ProgID>\CLSID, following CurVer when the ProgID has no CLSID of
//   its own; ProgIDFromCLSID reads HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID. The standard component-category
//   manager (CLSID_StdComponentCategoriesMgr, com/categories.h) is built in and needs no registration.
#pragma once

#include "com/interfaces.h"
#include "com/ptr.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4
#define COINIT_SPEED_OVER_MEMORY 0x8

HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coinit);
void CoUninitialize();
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* ppv);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID iid, LPVOID* ppv);
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);
void CoFreeUnusedLibraries();
void CoFreeUnusedLibrariesEx(DWORD unloadDelay, DWORD reserved);

HRESULT CoMarshalInterThreadInterfaceInStream(REFIID iid, LPUNKNOWN unknown, LPSTREAM* stream);
HRESULT CoGetInterfaceAndReleaseStream(LPSTREAM stream, REFIID iid, LPVOID* ppv);

namespace zelora::com {

// An empty stream in memory (read, write, seek, size, clone).
HRESULT CreateMemoryStream(IStream** out);

// CoCreateInstance for a ComPtr: Create(clsid, &p) asks for p's interface.
template <class T>
HRESULT Create(REFCLSID clsid, ComPtr<T>* out, IUnknown* outer = nullptr) {
  if (!out) return E_POINTER;
  return CoCreateInstance(clsid, outer, CLSCTX_INPROC_SERVER, IidOf<T>(), out->OutVoid());
}

// Whether the calling thread has called CoInitialize (and not yet balanced it).
bool IsComInitialized();
// The number of server libraries this runtime holds loaded.
size_t LoadedServerCount();

}  // namespace zelora::com

ZELORA_API_END
