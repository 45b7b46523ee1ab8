// The standard component-category manager.
#include <cstdio>

#include "RegistryAccess.h"
#include "com/categories.h"
#include "com/object.h"

namespace zelora::com {
namespace {

const std::u16string kCategories = u"Component Categories\\";

std::u16string ClassCategoryKey(REFCLSID clsid, bool implemented) {
  return u"CLSID\\" + GuidToWide(clsid) + (implemented ? u"\\Implemented Categories" : u"\\Required Categories");
}

HRESULT AddClassCategories(REFCLSID clsid, ULONG count, CATID* catids, bool implemented) {
  if (count && !catids) return E_POINTER;
  const std::u16string base = ClassCategoryKey(clsid, implemented);
  for (ULONG i = 0; i < count; ++i) {
    LONG r = reg::CreateKey(HKEY_CLASSES_ROOT, base + u"\\" + GuidToWide(catids[i]));
    if (r != ERROR_SUCCESS) return reg::FromError(r);
  }
  return S_OK;
}

HRESULT RemoveClassCategories(REFCLSID clsid, ULONG count, CATID* catids, bool implemented) {
  if (count && !catids) return E_POINTER;
  const std::u16string base = ClassCategoryKey(clsid, implemented);
  HRESULT result = S_OK;
  for (ULONG i = 0; i < count; ++i) {
    LONG r = reg::DeleteTree(HKEY_CLASSES_ROOT, base + u"\\" + GuidToWide(catids[i]));
    if (r != ERROR_SUCCESS && SUCCEEDED(result)) result = reg::FromError(r);
  }
  reg::DeleteIfEmpty(HKEY_CLASSES_ROOT, base);
  return result;
}

class CategoryManager : public Implements<ICatRegister> {
 public:
  HRESULT STDMETHODCALLTYPE RegisterCategories(ULONG count, CATEGORYINFO* infos) override {
    if (count && !infos) return E_POINTER;
    for (ULONG i = 0; i < count; ++i) {
      char lcid[16];
      std::snprintf(lcid, sizeof lcid, "%x", infos[i].lcid);
      std::u16string name(lcid, lcid + std::char_traits<char>::length(lcid));
      std::u16string text(infos[i].szDescription, std::char_traits<char16_t>::length(infos[i].szDescription) < 128
                                                      ? std::char_traits<char16_t>::length(infos[i].szDescription)
                                                      : 127);
      LONG r = win::RegistryWriteString(HKEY_CLASSES_ROOT, kCategories + GuidToWide(infos[i].catid), name, text);
      if (r != ERROR_SUCCESS) return reg::FromError(r);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnRegisterCategories(ULONG count, CATID* catids) override {
    if (count && !catids) return E_POINTER;
    for (ULONG i = 0; i < count; ++i) reg::DeleteTree(HKEY_CLASSES_ROOT, kCategories + GuidToWide(catids[i]));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return AddClassCategories(clsid, count, catids, true);
  }
  HRESULT STDMETHODCALLTYPE UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return RemoveClassCategories(clsid, count, catids, true);
  }
  HRESULT STDMETHODCALLTYPE RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return AddClassCategories(clsid, count, catids, false);
  }
  HRESULT STDMETHODCALLTYPE UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return RemoveClassCategories(clsid, count, catids, false);
  }
};

}  // namespace

HRESULT CreateCategoryManager(REFIID iid, void** ppv) {
  return CreateInstanceOf<CategoryManager>(nullptr, iid, ppv);
}

std::vector<CATID> ImplementedCategories(REFCLSID clsid) {
  std::vector<CATID> result;
  for (const auto& name : reg::SubKeys(HKEY_CLASSES_ROOT, ClassCategoryKey(clsid, true)))
    if (auto g = ParseGuid(std::u16string_view(name))) result.push_back(*g);
  return result;
}

}  // namespace zelora::com
