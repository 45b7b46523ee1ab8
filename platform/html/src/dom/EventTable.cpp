#include "EventTable.h"

#include "html/events.h"

namespace zelora::html {

namespace {

constexpr EventInfo kEvents[] = {
    {u"click", DISPID_HTMLELEMENTEVENTS_ONCLICK, true, true, true, false},
    {u"dblclick", DISPID_HTMLELEMENTEVENTS_ONDBLCLICK, true, true, true, false},
    {u"keydown", DISPID_HTMLELEMENTEVENTS_ONKEYDOWN, true, true, true, false},
    {u"keypress", DISPID_HTMLELEMENTEVENTS_ONKEYPRESS, true, true, true, false},
    {u"keyup", DISPID_HTMLELEMENTEVENTS_ONKEYUP, true, true, true, false},
    {u"mousedown", DISPID_HTMLELEMENTEVENTS_ONMOUSEDOWN, true, true, true, false},
    {u"mousemove", DISPID_HTMLELEMENTEVENTS_ONMOUSEMOVE, true, true, true, false},
    {u"mouseup", DISPID_HTMLELEMENTEVENTS_ONMOUSEUP, true, true, true, false},
    {u"mouseover", DISPID_HTMLELEMENTEVENTS_ONMOUSEOVER, true, true, true, false},
    {u"mouseout", DISPID_HTMLELEMENTEVENTS_ONMOUSEOUT, true, true, true, false},
    {u"help", DISPID_HTMLELEMENTEVENTS_ONHELP, true, true, true, false},
    {u"focus", DISPID_HTMLELEMENTEVENTS_ONFOCUS, false, true, false, false},
    {u"blur", DISPID_HTMLELEMENTEVENTS_ONBLUR, false, true, false, false},
    {u"activate", DISPID_HTMLELEMENTEVENTS_ONACTIVATE, true, true, true, false},
    {u"deactivate", DISPID_HTMLELEMENTEVENTS_ONDEACTIVATE, true, true, true, false},
    {u"change", DISPID_HTMLELEMENTEVENTS_ONCHANGE, false, true, false, false},
    {u"select", DISPID_HTMLELEMENTEVENTS_ONSELECT, false, true, false, false},
    {u"submit", DISPID_HTMLELEMENTEVENTS_ONSUBMIT, false, true, false, false},
    {u"reset", DISPID_HTMLELEMENTEVENTS_ONRESET, false, true, false, false},
    {u"stop", DISPID_HTMLDOCUMENTEVENTS_ONSTOP, false, false, true, false},
    {u"load", DISPID_HTMLWINDOWEVENTS_ONLOAD, false, false, false, true},
    {u"unload", DISPID_HTMLWINDOWEVENTS_ONUNLOAD, false, false, false, true},
    {u"resize", DISPID_HTMLWINDOWEVENTS_ONRESIZE, false, false, false, true},
};

bool EqualsLowerName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] + 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

const EventInfo* EventTable::Find(std::u16string_view name) {
  if (name.size() > 2 && (name[0] == u'o' || name[0] == u'O') && (name[1] == u'n' || name[1] == u'N')) {
    for (const EventInfo& e : kEvents)
      if (EqualsLowerName(name.substr(2), e.type)) return &e;
  }
  for (const EventInfo& e : kEvents)
    if (EqualsLowerName(name, e.type)) return &e;
  return nullptr;
}

}  // namespace zelora::html
