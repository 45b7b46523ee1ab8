// Menu files of resource bundles: parsing, building menus, and LoadMenu.
#include <cctype>

#include "res/resources.h"
#include "win/text.h"

namespace zelora::res {
namespace {

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into words and quoted texts; false with the reason in *error.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    Token t;
    if (line[i] == '"') {
      t.quoted = true;
      bool closed = false;
      for (++i; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        if (c != '\\') {
          t.text.push_back(c);
          continue;
        }
        char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (next == 't') t.text.push_back('\t');
        else if (next == '"' || next == '\\') t.text.push_back(next);
        else return *error = "unknown escape in a text", false;
        ++i;
      }
      if (!closed) return *error = "a text without its closing quote", false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text.push_back(line[i++]);
    }
    out->push_back(std::move(t));
  }
  return true;
}

bool ParseId(const std::string& s, UINT* id) {
  if (s.empty() || s.size() > 5) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  unsigned long v = std::stoul(s);
  if (v > 0xFFFF) return false;
  *id = static_cast<UINT>(v);
  return true;
}

bool ValidText(const std::string& s) { return win::WideToUtf8(win::Utf8ToWide(s)) == s; }

void BuildInto(HMENU menu, const std::vector<MenuTemplate::Item>& items) {
  for (const auto& item : items) {
    if (item.separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (item.popup) {
      HMENU sub = CreatePopupMenu();
      BuildInto(sub, item.items);
      AppendMenuW(menu, MF_POPUP | item.state, reinterpret_cast<UINT_PTR>(sub), item.text.c_str());
    } else {
      AppendMenuW(menu, MF_STRING | item.state, item.id, item.text.c_str());
    }
  }
}

}  // namespace

bool MenuTemplate::Parse(const std::string& text, const std::string& where, MenuTemplate* out, std::string* error) {
  out->items.clear();
  std::vector<std::vector<Item>*> stack{&out->items};
  size_t pos = 0;
  int n = 0;
  std::string body = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
  auto fail = [&](const std::string& why) {
    *error = where + ":" + std::to_string(n) + ": " + why;
    return false;
  };
  while (pos < body.size()) {
    size_t nl = body.find('\n', pos);
    std::string line = body.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? body.size() : nl + 1;
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<Token> tokens;
    std::string why;
    if (!Tokenize(line, &tokens, &why)) return fail(why);
    const std::string& word = tokens[0].text;
    if (tokens[0].quoted) return fail("a line begins with popup, item, separator or end");
    if (word == "end") {
      if (tokens.size() != 1) return fail("end stands alone");
      if (stack.size() == 1) return fail("end without its popup");
      stack.pop_back();
    } else if (word == "separator") {
      if (tokens.size() != 1) return fail("separator stands alone");
      Item item;
      item.separator = true;
      stack.back()->push_back(std::move(item));
    } else if (word == "popup") {
      if (tokens.size() != 2 || !tokens[1].quoted) return fail("expected popup \"<text>\"");
      if (!ValidText(tokens[1].text)) return fail("the text is not valid UTF-8");
      Item item;
      item.popup = true;
      item.text = win::Utf8ToWide(tokens[1].text);
      stack.back()->push_back(std::move(item));
      stack.push_back(&stack.back()->back().items);
    } else if (word == "item") {
      Item item;
      if (tokens.size() < 3 || tokens[1].quoted || !ParseId(tokens[1].text, &item.id) || !tokens[2].quoted)
        return fail("expected item <id> \"<text>\" [checked] [grayed] [radio] [default]");
      if (!ValidText(tokens[2].text)) return fail("the text is not valid UTF-8");
      item.text = win::Utf8ToWide(tokens[2].text);
      for (size_t i = 3; i < tokens.size(); ++i) {
        const std::string& f = tokens[i].text;
        if (tokens[i].quoted) return fail("unexpected text after the item's text");
        if (f == "checked") item.state |= MF_CHECKED;
        else if (f == "grayed") item.state |= MF_GRAYED;
        else if (f == "radio") item.state |= MFT_RADIOCHECK;
        else if (f == "default") item.state |= MF_DEFAULT;
        else return fail("unknown item flag \"" + f + "\"");
      }
      stack.back()->push_back(std::move(item));
    } else {
      return fail("unknown word \"" + word + "\"");
    }
  }
  if (stack.size() != 1) {
    *error = where + ": a popup without its end";
    return false;
  }
  return true;
}

HMENU MenuTemplate::Build() const {
  HMENU menu = CreateMenu();
  BuildInto(menu, items);
  return menu;
}

}  // namespace zelora::res

namespace {
HMENU Load(HINSTANCE instance, const void* name, bool wide) {
  auto bundle = zelora::res::BundleOf(instance);
  const zelora::res::MenuTemplate* menu = bundle ? bundle->Menu(name, wide) : nullptr;
  if (!menu) {
    SetLastError(bundle ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return menu->Build();
}
}  // namespace

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) { return Load(instance, name, false); }
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) { return Load(instance, name, true); }
