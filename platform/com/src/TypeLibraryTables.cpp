// The helpers that build type-library descriptions from tables.
#include <cctype>

#include "com/typeinfo.h"

namespace zelora::com {

namespace {

[[noreturn]] void TableBroken(const std::string& member, const std::string& why) {
  throw std::logic_error("type table: " + member + ": " + why);
}

std::string TrimName(std::string s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Parses "[in, out] name" into flags (0 when no attributes are given) and the name.
void ParseSpec(const std::string& member, const std::string& decl, USHORT* flags, std::string* name) {
  std::string rest = TrimName(decl);
  *flags = 0;
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos) TableBroken(member, "unclosed attribute list in \"" + decl + "\"");
    std::string attrs = rest.substr(1, close - 1);
    rest = TrimName(rest.substr(close + 1));
    size_t pos = 0;
    while (pos <= attrs.size()) {
      size_t comma = attrs.find(',', pos);
      std::string a = TrimName(attrs.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
      if (a == "in")
        *flags |= PARAMFLAG_FIN;
      else if (a == "out")
        *flags |= PARAMFLAG_FOUT;
      else if (a == "retval")
        *flags |= PARAMFLAG_FRETVAL;
      else if (!a.empty())
        TableBroken(member, "unknown parameter attribute \"" + a + "\"");
      if (comma == std::string::npos) break;
      pos = comma + 1;
    }
    if (*flags == 0) TableBroken(member, "empty attribute list in \"" + decl + "\"");
  }
  // The last word is the name (a type may precede it, as in IDL; it is informational only).
  size_t space = rest.find_last_of(" \t*");
  *name = space == std::string::npos ? rest : rest.substr(space + 1);
  if (name->empty()) TableBroken(member, "parameter without a name in \"" + decl + "\"");
  for (char c : *name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') TableBroken(member, "bad parameter name \"" + *name + "\"");
}

}  // namespace

std::vector<ParamDesc> MakeParams(const std::string& member, std::vector<TypeRef> types,
                                  const std::vector<std::string>& specs, std::vector<bool> outPointer,
                                  bool lastIsRetval) {
  if (specs.size() > types.size()) TableBroken(member, "more parameter names than parameters");
  std::vector<ParamDesc> params(types.size());
  for (size_t i = 0; i < types.size(); ++i) {
    ParamDesc& p = params[i];
    p.type = std::move(types[i]);
    USHORT flags = 0;
    if (i < specs.size())
      ParseSpec(member, specs[i], &flags, &p.name);
    else
      p.name = (i + 1 == types.size() && lastIsRetval) ? "pVal" : "arg" + std::to_string(i + 1);
    if (flags == 0) {
      bool last = i + 1 == params.size();
      if (outPointer[i])
        flags = (last && lastIsRetval) ? (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL) : PARAMFLAG_FOUT;
      else
        flags = PARAMFLAG_FIN;
    }
    if ((flags & PARAMFLAG_FRETVAL) && !(flags & PARAMFLAG_FOUT)) TableBroken(member, "retval without out");
    if ((flags & PARAMFLAG_FRETVAL) && i + 1 != params.size()) TableBroken(member, "retval must be the last parameter");
    if ((flags & PARAMFLAG_FOUT) && !outPointer[i]) TableBroken(member, "[out] parameter " + p.name + " is not a pointer");
    if (!(flags & PARAMFLAG_FOUT) && outPointer[i] && !(flags & PARAMFLAG_FIN))
      TableBroken(member, "parameter " + p.name + " has no direction");
    if ((flags & PARAMFLAG_FIN) && !(flags & PARAMFLAG_FOUT) && outPointer[i])
      TableBroken(member, "[in] parameter " + p.name + " is a pointer; declare it [in,out]");
    p.flags = flags;
  }
  return params;
}

namespace tlb {

Member DispMethod(DISPID id, const std::string& name, std::initializer_list<ArgSpec> args) {
  MemberDesc m;
  m.id = id;
  m.name = name;
  m.kind = INVOKE_FUNC;
  m.result.vt = VT_VOID;
  std::vector<TypeRef> types;
  std::vector<std::string> specs;
  std::vector<bool> out;
  for (const auto& a : args) {
    types.push_back(a.type);
    specs.push_back(a.decl);
    out.push_back(a.outPointer);
  }
  m.params = MakeParams(name, std::move(types), specs, std::move(out), false);
  return Member{{std::move(m)}};
}

Interface Dispinterface(REFIID iid, std::string name) {
  Interface i;
  i.desc.kind = TKIND_DISPATCH;
  i.desc.guid = iid;
  i.desc.name = std::move(name);
  i.desc.flags = TYPEFLAG_FDISPATCHABLE;
  return i;
}

Enumeration Enum(std::string name, std::initializer_list<EnumValueDesc> values) {
  Enumeration e;
  e.desc.kind = TKIND_ENUM;
  e.desc.name = std::move(name);
  e.desc.values.assign(values.begin(), values.end());
  return e;
}

Enumeration& Enumeration::HideValue(const std::string& name) {
  for (auto& v : desc.values)
    if (v.name == name) {
      v.flags |= VARFLAG_FHIDDEN;
      return *this;
    }
  throw std::logic_error("type table: " + desc.name + ": no enumerator " + name);
}

Coclass::Coclass(REFCLSID clsid, std::string name) {
  desc.kind = TKIND_COCLASS;
  desc.guid = clsid;
  desc.name = std::move(name);
  desc.flags = TYPEFLAG_FCANCREATE;
}

Library::Library(REFGUID libid, std::string name, WORD major, WORD minor) {
  desc.guid = libid;
  desc.name = std::move(name);
  desc.major = major;
  desc.minor = minor;
}

}  // namespace tlb
}  // namespace zelora::com
