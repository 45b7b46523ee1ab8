// Registering type libraries and loading them back.
#include <cstdio>

#include "RegistryAccess.h"
#include "com/ptr.h"
#include "com/typelibreg.h"
#include "win/module.h"
#include "win/text.h"

using namespace zelora::com;

namespace {

std::u16string Hex(unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", value);
  return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

std::u16string VersionKey(REFGUID libid, WORD major, WORD minor) {
  return u"TypeLib\\" + GuidToWide(libid) + u"\\" + Hex(major) + u"." + Hex(minor);
}

bool IsRegisteredInterface(const TYPEATTR& a) {
  return a.typekind == TKIND_DISPATCH ||
         (a.typekind == TKIND_INTERFACE && (a.wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION)));
}

}  // namespace

HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR fullPath, LPCOLESTR helpDir) {
  if (!lib || !fullPath) return E_INVALIDARG;
  TLIBATTR* attr = nullptr;
  HRESULT hr = lib->GetLibAttr(&attr);
  if (FAILED(hr)) return hr;
  const GUID libid = attr->guid;
  const WORD major = attr->wMajorVerNum, minor = attr->wMinorVerNum, flags = attr->wLibFlags;
  const LCID lcid = attr->lcid;
  lib->ReleaseTLibAttr(attr);
  ComBstr name, doc;
  lib->GetDocumentation(-1, name.Out(), doc.Out(), nullptr, nullptr);

  const std::u16string base = VersionKey(libid, major, minor);
  const std::u16string version = Hex(major) + u"." + Hex(minor);
  auto write = [](const std::u16string& key, const std::u16string& value, std::u16string_view text) {
    return zelora::win::RegistryWriteString(HKEY_CLASSES_ROOT, key, value, text);
  };
  LONG r = write(base, u"", doc.IsEmpty() ? name.View() : doc.View());
  if (r == ERROR_SUCCESS) r = write(base + u"\\" + Hex(lcid) + u"\\win32", u"", fullPath);
  if (r == ERROR_SUCCESS) r = write(base + u"\\FLAGS", u"", zelora::win::Utf8ToWide(std::to_string(flags)));
  if (r == ERROR_SUCCESS && helpDir) r = write(base + u"\\HELPDIR", u"", helpDir);
  if (r != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;

  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    ComPtr<ITypeInfo> info;
    if (FAILED(lib->GetTypeInfo(i, info.Out()))) continue;
    TYPEATTR* a = nullptr;
    if (FAILED(info->GetTypeAttr(&a))) continue;
    const bool registered = IsRegisteredInterface(*a);
    const GUID iid = a->guid;
    info->ReleaseTypeAttr(a);
    if (!registered) continue;
    ComBstr itfName;
    info->GetDocumentation(MEMBERID_NIL, itfName.Out(), nullptr, nullptr, nullptr);
    const std::u16string key = u"Interface\\" + GuidToWide(iid);
    const std::u16string proxy = GuidToWide(CLSID_PSOAInterface);
    r = write(key, u"", itfName.View());
    if (r == ERROR_SUCCESS) r = write(key + u"\\ProxyStubClsid", u"", proxy);
    if (r == ERROR_SUCCESS) r = write(key + u"\\ProxyStubClsid32", u"", proxy);
    if (r == ERROR_SUCCESS) r = write(key + u"\\TypeLib", u"", GuidToWide(libid));
    if (r == ERROR_SUCCESS) r = write(key + u"\\TypeLib", u"Version", version);
    if (r != ERROR_SUCCESS) return TYPE_E_REGISTRYACCESS;
  }
  return S_OK;
}

HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID, SYSKIND) {
  const std::u16string base = VersionKey(libid, major, minor);
  if (!reg::KeyExists(HKEY_CLASSES_ROOT, base)) return TYPE_E_REGISTRYACCESS;
  const std::u16string version = Hex(major) + u"." + Hex(minor);
  const auto libText = GuidToWide(libid);
  // The interfaces registered for this library (and version).
  for (const std::u16string& iid : reg::SubKeys(HKEY_CLASSES_ROOT, u"Interface")) {
    const std::u16string key = u"Interface\\" + iid + u"\\TypeLib";
    std::u16string owner, ver;
    if (zelora::win::RegistryReadString(HKEY_CLASSES_ROOT, key, u"", &owner) != ERROR_SUCCESS) continue;
    auto g = ParseGuid(std::u16string_view(owner));
    if (!g || *g != libid) continue;
    if (zelora::win::RegistryReadString(HKEY_CLASSES_ROOT, key, u"Version", &ver) == ERROR_SUCCESS && ver != version)
      continue;
    reg::DeleteTree(HKEY_CLASSES_ROOT, u"Interface\\" + iid);
  }
  LONG r = reg::DeleteTree(HKEY_CLASSES_ROOT, base);
  reg::DeleteIfEmpty(HKEY_CLASSES_ROOT, u"TypeLib\\" + libText);
  return r == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!file) return E_INVALIDARG;
  // The library stays loaded: the code of its tables serves the type information.
  HMODULE module = LoadLibraryW(file);
  if (!module) return TYPE_E_CANTLOADLIBRARY;
  using GetTypeLibFn = HRESULT (*)(ITypeLib**);
  auto get = reinterpret_cast<GetTypeLibFn>(GetProcAddress(module, "ZeloraGetTypeLib"));
  if (!get) {
    FreeLibrary(module);
    return TYPE_E_CANTLOADLIBRARY;
  }
  HRESULT hr = get(out);
  return FAILED(hr) ? TYPE_E_CANTLOADLIBRARY : S_OK;
}

HRESULT QueryPathOfRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, BSTR* path) {
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  const std::u16string base = VersionKey(libid, major, minor);
  std::u16string text;
  if (zelora::win::RegistryReadString(HKEY_CLASSES_ROOT, base + u"\\" + Hex(lcid) + u"\\win32", u"", &text) !=
          ERROR_SUCCESS &&
      zelora::win::RegistryReadString(HKEY_CLASSES_ROOT, base + u"\\0\\win32", u"", &text) != ERROR_SUCCESS)
    return TYPE_E_LIBNOTREGISTERED;
  *path = AllocBstr(text);
  return *path ? S_OK : E_OUTOFMEMORY;
}

HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  ComBstr path;
  HRESULT hr = QueryPathOfRegTypeLib(libid, major, minor, lcid, path.Out());
  if (FAILED(hr)) return hr;
  return LoadTypeLib(path, out);
}
