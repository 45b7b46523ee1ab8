// A type-library listing in IDL form, read through ITypeLib/ITypeInfo as a type-library browser reads it.
#include <sstream>

#include "com/typeinfo.h"

namespace zelora::com {
namespace {

std::string NameOf(ITypeInfo* info, MEMBERID memid = MEMBERID_NIL, std::string* help = nullptr) {
  ComBstr name, doc;
  if (FAILED(info->GetDocumentation(memid, name.Out(), doc.Out(), nullptr, nullptr))) return "?";
  if (help) *help = doc.ToUtf8();
  return name.ToUtf8();
}

std::string TypeName(ITypeInfo* info, const TYPEDESC& t) {
  switch (t.vt) {
    case VT_PTR: return TypeName(info, *t.lptdesc) + "*";
    case VT_USERDEFINED: {
      ComPtr<ITypeInfo> ref;
      if (FAILED(info->GetRefTypeInfo(t.hreftype, ref.Out()))) return "?";
      return NameOf(ref);
    }
    case VT_I2: return "short";
    case VT_I4: return "long";
    case VT_UI4: return "unsigned long";
    case VT_INT: return "int";
    case VT_I8: return "int64";
    case VT_R4: return "float";
    case VT_R8: return "double";
    case VT_BOOL: return "VARIANT_BOOL";
    case VT_BSTR: return "BSTR";
    case VT_VARIANT: return "VARIANT";
    case VT_DISPATCH: return "IDispatch*";
    case VT_UNKNOWN: return "IUnknown*";
    case VT_HRESULT: return "HRESULT";
    case VT_VOID: return "void";
    default: return "vt" + std::to_string(t.vt);
  }
}

std::string Attributes(const std::string& first, const std::string& help, bool flag, const char* flagName) {
  std::string a = "[" + first;
  if (flag) a += std::string(", ") + flagName;
  if (!help.empty()) a += ", helpstring(\"" + help + "\")";
  return a + "]";
}

void ListFunctions(ITypeInfo* info, const TYPEATTR& attr, std::ostringstream& out) {
  for (UINT i = 0; i < attr.cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    if (FAILED(info->GetFuncDesc(i, &f))) continue;
    if (f->wFuncFlags & (FUNCFLAG_FHIDDEN | FUNCFLAG_FRESTRICTED)) {
      info->ReleaseFuncDesc(f);
      continue;
    }
    std::string help;
    std::string name = NameOf(info, f->memid, &help);
    std::string attrs = "[id(" + std::to_string(f->memid) + ")";
    if (f->invkind == INVOKE_PROPERTYGET) attrs += ", propget";
    if (f->invkind == INVOKE_PROPERTYPUT) attrs += ", propput";
    if (f->invkind == INVOKE_PROPERTYPUTREF) attrs += ", propputref";
    if (!help.empty()) attrs += ", helpstring(\"" + help + "\")";
    attrs += "]";
    // Parameter names: GetNames gives the member's name first, then its parameters in order.
    BSTR names[InvokeArgs::kMaxParams + 1] = {};
    UINT count = 0;
    info->GetNames(f->memid, names, InvokeArgs::kMaxParams + 1, &count);
    out << "    " << attrs << " " << TypeName(info, f->elemdescFunc.tdesc) << " " << name << "(";
    for (SHORT p = 0; p < f->cParams; ++p) {
      const ELEMDESC& e = f->lprgelemdescParam[p];
      USHORT pf = e.paramdesc.wParamFlags;
      std::string dir;
      if (pf & PARAMFLAG_FIN) dir = "in";
      if (pf & PARAMFLAG_FOUT) dir += dir.empty() ? "out" : ", out";
      if (pf & PARAMFLAG_FRETVAL) dir += ", retval";
      if (p) out << ", ";
      if (!dir.empty()) out << "[" << dir << "] ";
      out << TypeName(info, e.tdesc) << " ";
      const bool putValue = (f->invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF)) && p + 1 == f->cParams;
      if (putValue)
        out << "newVal";
      else
        out << (static_cast<UINT>(p + 1) < count ? BstrToUtf8(names[p + 1]) : "arg" + std::to_string(p + 1));
    }
    out << ");\n";
    for (UINT k = 0; k < count; ++k) SysFreeString(names[k]);
    info->ReleaseFuncDesc(f);
  }
}

}  // namespace

std::string ListTypeLibrary(ITypeLib* lib) {
  std::ostringstream out;
  if (!lib) return {};
  TLIBATTR* la = nullptr;
  if (FAILED(lib->GetLibAttr(&la))) return {};
  ComBstr libName, libHelp;
  lib->GetDocumentation(-1, libName.Out(), libHelp.Out(), nullptr, nullptr);
  out << "[uuid(" << GuidToString(la->guid).substr(1, 36) << "), version(" << la->wMajorVerNum << "."
      << la->wMinorVerNum << ")";
  if (!libHelp.IsEmpty()) out << ", helpstring(\"" << libHelp.ToUtf8() << "\")";
  out << "]\nlibrary " << libName.ToUtf8() << "\n";
  lib->ReleaseTLibAttr(la);

  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    ComPtr<ITypeInfo> info;
    if (FAILED(lib->GetTypeInfo(i, info.Out()))) continue;
    TYPEATTR* a = nullptr;
    if (FAILED(info->GetTypeAttr(&a))) continue;
    if (a->wTypeFlags & (TYPEFLAG_FHIDDEN | TYPEFLAG_FRESTRICTED)) {
      info->ReleaseTypeAttr(a);
      continue;
    }
    std::string help;
    std::string name = NameOf(info, MEMBERID_NIL, &help);
    std::string uuid = a->guid == GUID_NULL ? std::string() : "uuid(" + GuidToString(a->guid).substr(1, 36) + ")";
    switch (a->typekind) {
      case TKIND_ENUM: {
        out << "  typedef enum {\n";
        for (UINT v = 0; v < a->cVars; ++v) {
          VARDESC* d = nullptr;
          if (FAILED(info->GetVarDesc(v, &d))) continue;
          if (!(d->wVarFlags & (VARFLAG_FHIDDEN | VARFLAG_FRESTRICTED)))
            out << "    " << NameOf(info, d->memid) << " = " << d->lpvarValue->lVal << ",\n";
          info->ReleaseVarDesc(d);
        }
        out << "  } " << name << ";\n";
        break;
      }
      case TKIND_COCLASS: {
        out << "  " << Attributes(uuid, help, false, "") << "\n  coclass " << name << " {\n";
        for (UINT k = 0; k < a->cImplTypes; ++k) {
          HREFTYPE href = 0;
          INT flags = 0;
          ComPtr<ITypeInfo> ref;
          if (FAILED(info->GetRefTypeOfImplType(k, &href)) || FAILED(info->GetRefTypeInfo(href, ref.Out()))) continue;
          info->GetImplTypeFlags(k, &flags);
          if (flags & IMPLTYPEFLAG_FRESTRICTED) continue;
          std::string f;
          if (flags & IMPLTYPEFLAG_FDEFAULT) f = "default";
          if (flags & IMPLTYPEFLAG_FSOURCE) f += f.empty() ? "source" : ", source";
          TYPEATTR* ra = nullptr;
          bool disp = SUCCEEDED(ref->GetTypeAttr(&ra)) && ra->typekind == TKIND_DISPATCH && !(ra->wTypeFlags & TYPEFLAG_FDUAL);
          if (ra) ref->ReleaseTypeAttr(ra);
          out << "    " << (f.empty() ? "" : "[" + f + "] ") << (disp ? "dispinterface " : "interface ") << NameOf(ref)
              << ";\n";
        }
        out << "  };\n";
        break;
      }
      case TKIND_DISPATCH:
      case TKIND_INTERFACE: {
        ComPtr<ITypeInfo> shown = info;
        const bool dual = (a->wTypeFlags & TYPEFLAG_FDUAL) != 0;
        if (dual) {
          HREFTYPE href = 0;
          ComPtr<ITypeInfo> vt;
          if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &href)) &&
              SUCCEEDED(info->GetRefTypeInfo(href, vt.Out())))
            shown = vt;
        }
        TYPEATTR* sa = nullptr;
        shown->GetTypeAttr(&sa);
        std::string base;
        HREFTYPE bh = 0;
        ComPtr<ITypeInfo> bi;
        if (SUCCEEDED(shown->GetRefTypeOfImplType(0, &bh)) && SUCCEEDED(shown->GetRefTypeInfo(bh, bi.Out())))
          base = NameOf(bi);
        bool pure = a->typekind == TKIND_DISPATCH && !dual;
        out << "  " << Attributes(uuid, help, dual, "dual") << "\n  " << (pure ? "dispinterface " : "interface ")
            << name << (pure || base.empty() ? "" : " : " + base) << " {\n";
        ListFunctions(shown, *sa, out);
        out << "  };\n";
        shown->ReleaseTypeAttr(sa);
        break;
      }
      default:
        break;
    }
    info->ReleaseTypeAttr(a);
  }
  return out.str();
}

}  // namespace zelora::com
