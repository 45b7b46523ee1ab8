// Dialog files of resource bundles: parsing and checking.
#include <cstdlib>
#include <map>
#include <set>

#include "TemplateText.h"
#include "res/resources.h"
#include "win/controls.h"
#include "win/text.h"

namespace zelora::res {
namespace {

using Kind = DialogTemplate::Kind;

const std::map<std::string, Kind>& Kinds() {
  static const std::map<std::string, Kind> k = {
      {"label", DialogTemplate::kLabel},       {"edit", DialogTemplate::kEdit},
      {"button", DialogTemplate::kButton},     {"check", DialogTemplate::kCheck},
      {"radio", DialogTemplate::kRadio},       {"combo", DialogTemplate::kCombo},
      {"list", DialogTemplate::kList},         {"listview", DialogTemplate::kListView},
      {"richedit", DialogTemplate::kRichEdit}, {"group", DialogTemplate::kGroup},
      {"animation", DialogTemplate::kAnimation}};
  return k;
}

const std::map<std::string, DWORD>& Options() {
  static const std::map<std::string, DWORD> o = {
      {"default", DialogTemplate::kDefault},     {"group", DialogTemplate::kGroupStart},
      {"password", DialogTemplate::kPassword},   {"multiline", DialogTemplate::kMultiline},
      {"readonly", DialogTemplate::kReadOnly},   {"number", DialogTemplate::kNumber},
      {"hscroll", DialogTemplate::kHScroll},     {"vscroll", DialogTemplate::kVScroll},
      {"wantreturn", DialogTemplate::kWantReturn}, {"dropdown", DialogTemplate::kDropDown},
      {"dropdownlist", DialogTemplate::kDropDownList}, {"sort", DialogTemplate::kSort},
      {"notify", DialogTemplate::kNotify},       {"ownerdraw", DialogTemplate::kOwnerDraw},
      {"noheader", DialogTemplate::kNoHeader},   {"hidden", DialogTemplate::kHidden},
      {"disabled", DialogTemplate::kDisabled},   {"stretch", DialogTemplate::kStretch}};
  return o;
}

bool ParseNumber(const std::string& s, int min, int max, int* out) {
  if (s.empty() || s.size() > 6) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end || v < min || v > max) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

bool DialogTemplate::Parse(const std::string& text, const std::string& where, DialogTemplate* out,
                           std::string* error) {
  *out = DialogTemplate{};
  out->root.kind = kColumn;
  std::vector<Control*> stack{&out->root};
  std::set<UINT> ids;
  bool header = false;
  int n = 0;
  auto fail = [&](const std::string& why) {
    *error = where + ":" + std::to_string(n) + ": " + why;
    return false;
  };
  const bool ok = ForEachTemplateLine(text, [&](int number, const std::string& line) {
    n = number;
    std::vector<TemplateToken> t;
    std::string why;
    if (!TokenizeTemplateLine(line, &t, &why)) return fail(why);
    for (const auto& token : t)
      if (token.quoted && !IsValidUtf8Text(token.text)) return fail("a text is not valid UTF-8");
    if (t[0].quoted) return fail("a line begins with a word");
    const std::string& word = t[0].text;
    if (!header) {
      if (word != "dialog" || t.size() < 2 || !t[1].quoted) return fail("expected dialog \"<caption>\" first");
      header = true;
      out->caption = win::Utf8ToWide(t[1].text);
      out->style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
      for (size_t i = 2; i < t.size(); ++i) {
        const std::string& w = t[i].text;
        if (t[i].quoted) return fail("unexpected text on the dialog line");
        if (w == "font") {
          if (i + 2 >= t.size() || !t[i + 1].quoted || !ParseNumber(t[i + 2].text, 1, 200, &out->points))
            return fail("expected font \"<face>\" <points>");
          out->face = win::Utf8ToWide(t[i + 1].text);
          i += 2;
        } else if (w == "size") {
          int cx = 0, cy = 0;
          if (i + 2 >= t.size() || !ParseNumber(t[i + 1].text, 1, 4000, &cx) || !ParseNumber(t[i + 2].text, 1, 4000, &cy))
            return fail("expected size <width> <height>");
          out->size = SIZE{cx, cy};
          i += 2;
        } else if (w == "sysmenu") out->style |= WS_SYSMENU;
        else if (w == "contexthelp") out->exStyle |= WS_EX_CONTEXTHELP, out->style |= DS_CONTEXTHELP;
        else if (w == "modalframe") out->exStyle |= WS_EX_DLGMODALFRAME;
        else if (w == "topmost") out->exStyle |= WS_EX_TOPMOST;
        else if (w == "hidden") out->hidden = true;
        else if (w == "child") out->style = (out->style & ~(WS_POPUP | WS_CAPTION)) | WS_CHILD | DS_CONTROL;
        else if (w == "minimize") out->style |= WS_MINIMIZEBOX;
        else if (w == "maximize") out->style |= WS_MAXIMIZEBOX;
        else if (w == "thickframe") out->style |= WS_THICKFRAME;
        else return fail("unknown dialog style \"" + w + "\"");
      }
      return true;
    }
    if (word == "end") {
      if (t.size() != 1) return fail("end stands alone");
      if (stack.size() == 1) return fail("end without its column, row or grid");
      stack.pop_back();
      return true;
    }
    Control c;
    c.line = n;
    if (word == "column" || word == "row" || word == "grid") {
      c.kind = word == "column" ? kColumn : word == "row" ? kRow : kGrid;
      if (c.kind == kGrid) {
        if (t.size() != 2 || !ParseNumber(t[1].text, 1, 64, &c.columns)) return fail("expected grid <columns>");
      } else if (t.size() != 1) {
        return fail(word + " stands alone");
      }
      stack.back()->children.push_back(std::move(c));
      stack.push_back(&stack.back()->children.back());
      return true;
    }
    auto kind = Kinds().find(word);
    if (kind == Kinds().end()) return fail("unknown control kind \"" + word + "\"");
    c.kind = kind->second;
    if (t.size() < 2 || t[1].quoted) return fail("expected " + word + " <id>");
    if (t[1].text == "-1") {
      c.id = 0xFFFF;
    } else if (!ParseTemplateId(t[1].text, &c.id)) {
      return fail("the id must be 0 to 65535, or -1");
    } else if (!ids.insert(c.id).second) {
      return fail("id " + t[1].text + " appears twice");
    }
    size_t i = 2;
    if (i < t.size() && t[i].quoted) c.caption = win::Utf8ToWide(t[i++].text);
    for (; i < t.size(); ++i) {
      const std::string& w = t[i].text;
      if (t[i].quoted) return fail("unexpected text among the options");
      if (auto o = Options().find(w); o != Options().end()) {
        c.options |= o->second;
      } else if (w.compare(0, 6, "limit=") == 0) {
        if (!ParseNumber(w.substr(6), 1, 0x7FFFFFFE, &c.limit)) return fail("bad limit");
      } else if (w.compare(0, 6, "width=") == 0) {
        if (!ParseNumber(w.substr(6), 1, 1000, &c.width)) return fail("bad width");
      } else if (w == "at") {
        int v[4];
        for (int k = 0; k < 4; ++k)
          if (i + 1 + k >= t.size() || !ParseNumber(t[i + 1 + k].text, 0, 4000, &v[k])) return fail("expected at <x> <y> <w> <h>");
        c.placed = true;
        c.at = RECT{v[0], v[1], v[0] + v[2], v[1] + v[3]};
        i += 4;
      } else {
        return fail("unknown option \"" + w + "\"");
      }
    }
    stack.back()->children.push_back(std::move(c));
    return true;
  });
  if (!ok) return false;
  if (!header) {
    *error = where + ": no dialog line";
    return false;
  }
  if (stack.size() != 1) {
    *error = where + ": a column, row or grid without its end";
    return false;
  }
  return true;
}

}  // namespace zelora::res
