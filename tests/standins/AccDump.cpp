// A readable dump of an accessibility tree.
#include "AccDump.h"

#include <algorithm>
#include <cstdio>

#include "com/ptr.h"
#include "win/text.h"

namespace zelora::desktop {
namespace {

using com::ComPtr;
using com::ComVariant;

std::string TextOf(HRESULT hr, BSTR s) {
  std::string out = hr == S_OK && s ? win::WideToUtf8(com::BstrView(s)) : std::string();
  SysFreeString(s);
  return out;
}

long RoleOf(IAccessible* acc, LONG child) {
  ComVariant v;
  if (FAILED(acc->get_accRole(ComVariant(child), &v))) return -1;
  if (v.vt == VT_I4) return v.lVal;
  if (v.vt == VT_BSTR) {
    const auto s = com::BstrView(v.bstrVal);
    return s == u"Page" ? 81 : s == u"Signature" ? 82 : -1;
  }
  return -1;
}

void Walk(IAccessible* acc, LONG child, int depth, int maxDepth, std::vector<std::string>* lines) {
  ComVariant id(child);
  BSTR name = nullptr;
  const HRESULT nameHr = acc->get_accName(id, &name);
  ComVariant state;
  const LONG bits = SUCCEEDED(acc->get_accState(id, &state)) && state.vt == VT_I4 ? state.lVal : 0;
  std::string line = std::to_string(depth) + " " + std::to_string(RoleOf(acc, child)) + " " + TextOf(nameHr, name) +
                     " " + std::to_string(bits);
  if (!(bits & STATE_SYSTEM_PROTECTED)) {
    BSTR value = nullptr;
    const HRESULT hr = acc->get_accValue(id, &value);
    if (hr == S_OK) line += " =" + TextOf(hr, value);
    else SysFreeString(value);
  }
  lines->push_back(line);
  if (child != CHILDID_SELF || depth >= maxDepth) return;
  long count = 0;
  if (FAILED(acc->get_accChildCount(&count)) || count <= 0) return;
  std::vector<ComVariant> kids(static_cast<size_t>(std::min<long>(count, 100000)));
  LONG got = 0;
  if (FAILED(AccessibleChildren(acc, 0, static_cast<LONG>(kids.size()), kids.data(), &got))) return;
  for (LONG i = 0; i < got; ++i) {
    const VARIANT& kid = kids[static_cast<size_t>(i)];
    ComPtr<IAccessible> obj;
    if (kid.vt == VT_DISPATCH && kid.pdispVal &&
        SUCCEEDED(kid.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(obj.Out()))) && obj) {
      Walk(obj, CHILDID_SELF, depth + 1, maxDepth, lines);
    } else if (kid.vt == VT_I4) {
      Walk(acc, kid.lVal, depth + 1, maxDepth, lines);
    }
  }
}

}  // namespace

std::vector<std::string> DumpTree(IAccessible* root, int maxDepth) {
  std::vector<std::string> lines;
  if (root) Walk(root, CHILDID_SELF, 0, maxDepth, &lines);
  return lines;
}

void PrintWindowTree(HWND hwnd) {
  ComPtr<IAccessible> root;
  AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                             reinterpret_cast<void**>(root.Out()));
  for (const std::string& line : DumpTree(root)) std::printf("%s\n", line.c_str());
}

}  // namespace zelora::desktop
