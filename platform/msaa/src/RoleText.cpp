// Role and state texts: this layer's fixed English table.
#include <algorithm>
#include <string>
#include <string_view>

#include "msaa/accessible.h"
#include "win/text.h"

namespace {

constexpr std::u16string_view kRoles[] = {
    u"unknown object",  // 0
    u"title bar",       u"menu bar",     u"scroll bar",         u"grip",          u"sound",
    u"cursor",          u"caret",        u"alert",              u"window",        u"client",
    u"popup menu",      u"menu item",    u"tool tip",           u"application",   u"document",
    u"pane",            u"chart",        u"dialog",             u"border",        u"grouping",
    u"separator",       u"tool bar",     u"status bar",         u"table",         u"column header",
    u"row header",      u"column",       u"row",                u"cell",          u"link",
    u"help balloon",    u"character",    u"list",               u"list item",     u"outline",
    u"outline item",    u"page tab",     u"property page",      u"indicator",     u"graphic",
    u"text",            u"editable text", u"push button",       u"check box",     u"radio button",
    u"combo box",       u"drop down",    u"progress bar",       u"dial",          u"hot key field",
    u"slider",          u"spin box",     u"diagram",            u"animation",     u"equation",
    u"drop down button", u"menu button", u"grid drop down button", u"white space", u"page tab list",
    u"clock",           u"split button", u"IP address",         u"outline button",
};

constexpr std::u16string_view kStates[] = {
    u"unavailable",   u"selected",      u"focused",         u"pressed",         u"checked",
    u"mixed",         u"read only",     u"hot tracked",     u"default",         u"expanded",
    u"collapsed",     u"busy",          u"floating",        u"marquee",         u"animated",
    u"invisible",     u"offscreen",     u"sizeable",        u"moveable",        u"self voicing",
    u"focusable",     u"selectable",    u"linked",          u"traversed",       u"multiple selectable",
    u"extended selectable", u"alert low", u"alert medium",  u"alert high",      u"protected",
    u"has popup",
};

std::u16string_view RoleText(DWORD role) {
  if (role == 81) return u"page";  // the roles some objects give as the strings "Page" and "Signature"
  if (role == 82) return u"signature";
  return role < sizeof kRoles / sizeof kRoles[0] ? kRoles[role] : kRoles[0];
}

// The text of one state bit; "normal" for 0; nothing for several bits or an unknown one.
bool StateText(DWORD bit, std::u16string_view* text) {
  if (bit == 0) {
    *text = u"normal";
    return true;
  }
  if (bit & (bit - 1)) return false;
  unsigned index = 0;
  while (!(bit & 1u)) {
    bit >>= 1;
    ++index;
  }
  if (index >= sizeof kStates / sizeof kStates[0]) return false;
  *text = kStates[index];
  return true;
}

// Copies as the platform does: with no buffer, the length; else as much as fits with its terminator.
UINT CopyWide(std::u16string_view text, LPWSTR out, UINT size) {
  if (!out) return static_cast<UINT>(text.size());
  if (size == 0) return 0;
  const UINT n = std::min<UINT>(static_cast<UINT>(text.size()), size - 1);
  for (UINT i = 0; i < n; ++i) out[i] = text[i];
  out[n] = 0;
  return n;
}

UINT CopyAnsi(std::u16string_view text, LPSTR out, UINT size) {
  const std::string ansi = zelora::win::WideToAnsi(text);
  if (!out) return static_cast<UINT>(ansi.size());
  if (size == 0) return 0;
  const UINT n = std::min<UINT>(static_cast<UINT>(ansi.size()), size - 1);
  for (UINT i = 0; i < n; ++i) out[i] = ansi[i];
  out[n] = 0;
  return n;
}

}  // namespace

UINT GetRoleTextW(DWORD role, LPWSTR text, UINT size) { return CopyWide(RoleText(role), text, size); }
UINT GetRoleTextA(DWORD role, LPSTR text, UINT size) { return CopyAnsi(RoleText(role), text, size); }

UINT GetStateTextW(DWORD bit, LPWSTR text, UINT size) {
  std::u16string_view t;
  if (!StateText(bit, &t)) return 0;
  return CopyWide(t, text, size);
}
UINT GetStateTextA(DWORD bit, LPSTR text, UINT size) {
  std::u16string_view t;
  if (!StateText(bit, &t)) return 0;
  return CopyAnsi(t, text, size);
}
