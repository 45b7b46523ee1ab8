// Registration scripts (the format is described in com/registrar.h).
#include <set>
#include <vector>

#include "RegistryAccess.h"
#include "com/registrar.h"
#include "win/text.h"

namespace zelora::com {
namespace {

enum class Kind { kKey, kFresh, kKeep, kValue };

struct Data {
  bool present = false;
  bool isDword = false;
  std::u16string text;
  DWORD dword = 0;
};

struct Statement {
  Kind kind;
  HKEY root;
  std::u16string path;  // below the hive
  std::u16string name;  // value statements
  Data data;
  int line;
};

struct ParseError {
  std::string message;
};

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

// Replaces %NAME% and %%.
std::string Substitute(const std::string& text, const Substitutions& subs) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    size_t close = text.find('%', i + 1);
    if (close == std::string::npos) throw ParseError{"a lone '%'"};
    std::string name = text.substr(i + 1, close - i - 1);
    if (name.empty()) {
      out.push_back('%');
    } else {
      auto it = subs.find(name);
      if (it == subs.end()) throw ParseError{"unknown substitution %" + name + "%"};
      out += it->second;
    }
    i = close;
  }
  return out;
}

Data ParseData(const std::string& text, const Substitutions& subs) {
  Data d;
  d.present = true;
  if (text.rfind("dword:", 0) == 0) {
    std::string digits = Substitute(Trim(text.substr(6)), subs);
    if (digits.empty()) throw ParseError{"dword without a number"};
    size_t used = 0;
    unsigned long long v;
    try {
      v = std::stoull(digits, &used, digits.rfind("0x", 0) == 0 ? 16 : 10);
    } catch (...) {
      throw ParseError{"bad dword \"" + digits + "\""};
    }
    if (used != digits.size() || v > 0xFFFFFFFFull) throw ParseError{"bad dword \"" + digits + "\""};
    d.isDword = true;
    d.dword = static_cast<DWORD>(v);
    return d;
  }
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') throw ParseError{"a value is \"text\" or dword:N"};
  std::string raw;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 2 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
      raw.push_back(text[++i]);
    } else if (c == '"') {
      throw ParseError{"unescaped quote inside a text"};
    } else {
      raw.push_back(c);
    }
  }
  d.text = win::Utf8ToWide(Substitute(raw, subs));
  return d;
}

void ParsePath(const std::string& text, const Substitutions& subs, HKEY* root, std::u16string* path) {
  std::string p = Substitute(Trim(text), subs);
  if (p.empty()) throw ParseError{"missing key path"};
  std::u16string sub;
  if (!win::SplitRegistryPath(win::Utf8ToWide(p), root, &sub)) throw ParseError{"the path does not start with a hive"};
  while (!sub.empty() && sub.back() == u'\\') sub.pop_back();
  if (sub.empty()) throw ParseError{"a hive itself cannot be a key of a script"};
  if (sub.find(u"\\\\") != std::u16string::npos || sub.front() == u'\\') throw ParseError{"empty key name in the path"};
  *path = sub;
}

std::vector<Statement> Parse(std::string_view script, const Substitutions& subs) {
  std::vector<Statement> out;
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= script.size()) {
    size_t nl = script.find('\n', pos);
    std::string line = Trim(script.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
    pos = nl == std::string_view::npos ? script.size() + 1 : nl + 1;
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    try {
      size_t sp = line.find_first_of(" \t");
      std::string word = line.substr(0, sp);
      std::string rest = sp == std::string::npos ? std::string() : Trim(line.substr(sp));
      Statement s{};
      s.line = lineNo;
      if (word == "key")
        s.kind = Kind::kKey;
      else if (word == "fresh")
        s.kind = Kind::kFresh;
      else if (word == "keep")
        s.kind = Kind::kKeep;
      else if (word == "value")
        s.kind = Kind::kValue;
      else
        throw ParseError{"unknown statement \"" + word + "\""};
      // The value part follows the first " = " outside the path (paths and names never hold " = ").
      size_t eq = rest.find(" = ");
      std::string left = eq == std::string::npos ? rest : rest.substr(0, eq);
      if (eq != std::string::npos) s.data = ParseData(Trim(rest.substr(eq + 3)), subs);
      if (s.kind == Kind::kValue) {
        size_t open = left.rfind(" [");
        if (open == std::string::npos || Trim(left).back() != ']') throw ParseError{"a value needs [name]"};
        std::string name = Trim(left).substr(open + 2);
        name.pop_back();
        if (!s.data.present) throw ParseError{"a value needs = <value>"};
        s.name = win::Utf8ToWide(Substitute(name, subs));
        left = left.substr(0, open);
      }
      ParsePath(left, subs, &s.root, &s.path);
      out.push_back(std::move(s));
    } catch (const ParseError& e) {
      throw ParseError{"line " + std::to_string(lineNo) + ": " + e.message};
    }
  }
  return out;
}

LONG WriteData(HKEY root, const std::u16string& path, const std::u16string& name, const Data& d) {
  if (!d.present) return reg::CreateKey(root, path);
  return d.isDword ? win::RegistryWriteDword(root, path, name, d.dword)
                   : win::RegistryWriteString(root, path, name, d.text);
}

// A case-insensitive identity for a key, for comparing paths.
std::u16string Folded(HKEY root, const std::u16string& path) {
  std::u16string f = std::u16string(1, static_cast<char16_t>(reinterpret_cast<uintptr_t>(root) & 0xF)) + u"\\";
  for (char16_t c : path) f.push_back(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
  return f;
}

}  // namespace

HRESULT RunRegistrationScript(std::string_view script, bool registering, const Substitutions& substitutions,
                              std::string* error) {
  std::vector<Statement> statements;
  try {
    statements = Parse(script, substitutions);
  } catch (const ParseError& e) {
    if (error) *error = "registration script: " + e.message;
    return E_INVALIDARG;
  }
  if (registering) {
    for (const Statement& s : statements) {
      LONG r = ERROR_SUCCESS;
      switch (s.kind) {
        case Kind::kFresh:
          r = reg::DeleteTree(s.root, s.path);
          if (r == ERROR_SUCCESS) r = WriteData(s.root, s.path, u"", s.data);
          break;
        case Kind::kKey:
        case Kind::kKeep:
          r = WriteData(s.root, s.path, u"", s.data);
          break;
        case Kind::kValue:
          r = WriteData(s.root, s.path, s.name, s.data);
          break;
      }
      if (r != ERROR_SUCCESS) {
        if (error) *error = "registration script: line " + std::to_string(s.line) + ": registry error " + std::to_string(r);
        return reg::FromError(r);
      }
    }
    return S_OK;
  }
  // Keys that stay: every "keep" key and every key above one.
  std::set<std::u16string> kept;
  for (const Statement& s : statements) {
    if (s.kind != Kind::kKeep) continue;
    std::u16string p = s.path;
    for (;;) {
      kept.insert(Folded(s.root, p));
      size_t slash = p.rfind(u'\\');
      if (slash == std::u16string::npos) break;
      p.resize(slash);
    }
  }
  HRESULT first = S_OK;
  auto note = [&](LONG r, const Statement& s) {
    if (r == ERROR_SUCCESS || FAILED(first)) return;
    first = reg::FromError(r);
    if (error) *error = "registration script: line " + std::to_string(s.line) + ": registry error " + std::to_string(r);
  };
  for (auto it = statements.rbegin(); it != statements.rend(); ++it) {
    const Statement& s = *it;
    if (s.kind == Kind::kValue) {
      note(reg::DeleteValue(s.root, s.path, s.name), s);
    } else if (s.kind != Kind::kKeep && !kept.count(Folded(s.root, s.path))) {
      note(reg::DeleteTree(s.root, s.path), s);
    }
  }
  return first;
}

}  // namespace zelora::com
