// Menu files of resource bundles: parsing, building menus, and LoadMenu.
#include <cctype>

#include "TemplateText.h"
#include "res/resources.h"
#include "win/text.h"

namespace zelora::res {
namespace {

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
  int n = 0;
  auto fail = [&](const std::string& why) {
    *error = where + ":" + std::to_string(n) + ": " + why;
    return false;
  };
  const bool ok = ForEachTemplateLine(text, [&](int number, const std::string& line) {
    n = number;
    std::vector<TemplateToken> tokens;
    std::string why;
    if (!TokenizeTemplateLine(line, &tokens, &why)) return fail(why);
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
      if (!IsValidUtf8Text(tokens[1].text)) return fail("the text is not valid UTF-8");
      Item item;
      item.popup = true;
      item.text = win::Utf8ToWide(tokens[1].text);
      stack.back()->push_back(std::move(item));
      stack.push_back(&stack.back()->back().items);
    } else if (word == "item") {
      Item item;
      if (tokens.size() < 3 || tokens[1].quoted || !ParseTemplateId(tokens[1].text, &item.id) || !tokens[2].quoted)
        return fail("expected item <id> \"<text>\" [checked] [grayed] [radio] [default]");
      if (!IsValidUtf8Text(tokens[2].text)) return fail("the text is not valid UTF-8");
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
    return true;
  });
  if (!ok) return false;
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
  std::shared_ptr<const zelora::res::Bundle> holder;
  auto* menu = zelora::res::FindTemplate(instance, name, wide, &zelora::res::Bundle::Menu, &holder);
  return menu ? menu->Build() : nullptr;
}
}  // namespace

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) { return Load(instance, name, false); }
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) { return Load(instance, name, true); }
