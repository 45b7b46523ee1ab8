// Registering type libraries, and loading them back by registration or by file.
//
// Registry layout, as on the platform (versions and locales in hex):
//   HKCR\TypeLib\{libid}\<major>.<minor>            = the library's help string (or its name)
//   HKCR\TypeLib\{libid}\<major>.<minor>\<lcid>\win32 = the file that holds the library
//   HKCR\TypeLib\{libid}\<major>.<minor>\FLAGS       = the library flags, decimal
//   HKCR\TypeLib\{libid}\<major>.<minor>\HELPDIR     = the help folder (when one is given)
//   HKCR\Interface\{iid} = the interface name, with ProxyStubClsid, ProxyStubClsid32 (the automation
//   marshaller's class) and TypeLib = {libid} (value "Version" = <major>.<minor>), for every dispatchable,
//   dual or automation-compatible interface of the library.
//
// The file of a type library is the server library that builds it from its tables: LoadTypeLib loads that
// library (which then stays loaded) and asks its export ZeloraGetTypeLib (see com/server.h); a file without
// it gives TYPE_E_CANTLOADLIBRARY. There are no compiled type-library files.
#pragma once

#include "com/dispatch.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir);
HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND syskind);
HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** out);
HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** out);
HRESULT QueryPathOfRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, BSTR* path);

// The automation marshaller's class, written as the proxy of registered interfaces.
DEFINE_GUID(CLSID_PSOAInterface, 0x00020424, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

ZELORA_API_END
