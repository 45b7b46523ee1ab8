// Which messages may cross to another process, and how their parameters travel.
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "HookTable.h"
#include "Keyboard.h"
#include "Messages.h"
#include "Messenger.h"
#include "ThreadQueue.h"
#include "UserCommon.h"
#include "UserStation.h"
#include "Window.h"
#include "WindowProcedure.h"
#include "win/handles.h"
#include "win/text.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace zelora::win::user {

CrossForm CrossProcessForm(UINT msg, std::u16string_view targetClass) {
  // Every message the system sends whose parameters hold an address. The rest carry integers only, and so do
  // messages above WM_USER unless the target is a rich edit or common control, whose own messages these are.
  struct Entry {
    UINT msg;
    CrossForm form;
  };
  static constexpr Entry kTable[] = {
      {WM_CREATE, CrossForm::Refused},          {WM_SETTEXT, CrossForm::TextIn},
      {WM_GETTEXT, CrossForm::TextOut},         {WM_SETTINGCHANGE, CrossForm::Refused},
      {WM_DEVMODECHANGE, CrossForm::TextIn},    {WM_GETMINMAXINFO, CrossForm::Refused},
      {WM_DRAWITEM, CrossForm::Refused},        {WM_MEASUREITEM, CrossForm::Refused},
      {WM_DELETEITEM, CrossForm::Refused},      {WM_COMPAREITEM, CrossForm::Refused},
      {WM_WINDOWPOSCHANGING, CrossForm::Refused}, {WM_WINDOWPOSCHANGED, CrossForm::Refused},
      {WM_COPYDATA, CrossForm::CopyData},       {WM_NOTIFY, CrossForm::Refused},
      {WM_HELP, CrossForm::Refused},            {WM_STYLECHANGING, CrossForm::Refused},
      {WM_STYLECHANGED, CrossForm::Refused},    {WM_NCCREATE, CrossForm::Refused},
      {WM_NCCALCSIZE, CrossForm::Refused},      {WM_GETDLGCODE, CrossForm::NullOnly},
      {EM_GETSEL, CrossForm::SelectionOut},     {EM_GETRECT, CrossForm::Refused},
      {EM_SETRECT, CrossForm::Refused},         {EM_SETRECTNP, CrossForm::Refused},
      {EM_REPLACESEL, CrossForm::TextIn},       {EM_GETLINE, CrossForm::Refused},
      {EM_SETTABSTOPS, CrossForm::Refused},     {CB_GETEDITSEL, CrossForm::SelectionOut},
      {CB_ADDSTRING, CrossForm::Refused},       {CB_DIR, CrossForm::Refused},
      {CB_GETLBTEXT, CrossForm::ItemTextOut},   {CB_GETLBTEXTLEN, CrossForm::ItemTextLength},
      {CB_INSERTSTRING, CrossForm::Refused},    {CB_FINDSTRING, CrossForm::Refused},
      {CB_SELECTSTRING, CrossForm::Refused},    {CB_GETDROPPEDCONTROLRECT, CrossForm::Refused},
      {CB_FINDSTRINGEXACT, CrossForm::Refused}, {LB_ADDSTRING, CrossForm::Refused},
      {LB_INSERTSTRING, CrossForm::Refused},    {LB_GETTEXT, CrossForm::ItemTextOut},
      {LB_GETTEXTLEN, CrossForm::ItemTextLength}, {LB_SELECTSTRING, CrossForm::Refused},
      {LB_DIR, CrossForm::Refused},             {LB_FINDSTRING, CrossForm::Refused},
      {LB_GETSELITEMS, CrossForm::Refused},     {LB_SETTABSTOPS, CrossForm::Refused},
      {LB_GETITEMRECT, CrossForm::Refused},     {LB_FINDSTRINGEXACT, CrossForm::Refused},
      {WM_SIZING, CrossForm::RectInOut},        {WM_MOVING, CrossForm::RectInOut},
      {WM_MDICREATE, CrossForm::Refused},       {WM_DROPFILES, CrossForm::Refused},
  };
  static constexpr Entry kRichEdit[] = {
      {EM_EXGETSEL, CrossForm::Refused},        {EM_EXSETSEL, CrossForm::Refused},
      {EM_FINDTEXT, CrossForm::Refused},        {EM_GETCHARFORMAT, CrossForm::Refused},
      {EM_GETPARAFORMAT, CrossForm::Refused},   {EM_SETCHARFORMAT, CrossForm::Refused},
      {EM_SETPARAFORMAT, CrossForm::Refused},   {EM_STREAMIN, CrossForm::Refused},
      {EM_STREAMOUT, CrossForm::Refused},       {EM_GETTEXTRANGE, CrossForm::Refused},
      {EM_FINDTEXTEX, CrossForm::Refused},      {EM_GETTEXTEX, CrossForm::Refused},
      {EM_GETTEXTLENGTHEX, CrossForm::Refused}, {EM_SETTEXTEX, CrossForm::Refused},
      {EM_FINDTEXTW, CrossForm::Refused},       {EM_FINDTEXTEXW, CrossForm::Refused},
  };
  if (msg < WM_USER) {
    for (const Entry& e : kTable) {
      if (e.msg == msg) return e.form;
    }
    return CrossForm::Integers;
  }
  auto isClass = [&](std::u16string_view name) {
    return targetClass.size() >= name.size() && EqualNoCase(targetClass.substr(0, name.size()), name);
  };
  if (isClass(u"RichEdit")) {
    for (const Entry& e : kRichEdit) {
      if (e.msg == msg) return e.form;
    }
    return CrossForm::Integers;
  }
  if (!isClass(u"SysListView32") && !isClass(u"SysTreeView32") && !isClass(u"SysHeader32") &&
      !isClass(u"SysTabControl32")) {
    return CrossForm::Integers;
  }
  // The common controls' messages that pass an item, column, rectangle or hit-test structure: list view
  // (0x1000), tree view (0x1100), header (0x1200) and tab (0x1300), in their ANSI and Unicode forms.
  static constexpr uint16_t kItemMessages[] = {
      0x1005, 0x1006, 0x1007, 0x100D, 0x100E, 0x1010, 0x1011, 0x1012, 0x1019, 0x101A, 0x101B, 0x102B, 0x102D,
      0x102E, 0x1030, 0x1038, 0x104B, 0x104C, 0x104D, 0x1053, 0x1057, 0x105F, 0x1060, 0x1061, 0x1073, 0x1074,
      0x1100, 0x1104, 0x110C, 0x110D, 0x1111, 0x1115, 0x1117, 0x1132, 0x113E, 0x113F, 0x1140,
      0x1201, 0x1203, 0x1204, 0x1205, 0x1206, 0x1207, 0x120A, 0x120B, 0x120C,
      0x1305, 0x1306, 0x1307, 0x130A, 0x130D, 0x1328, 0x133C, 0x133D, 0x133E,
  };
  for (uint16_t m : kItemMessages) {
    if (m == msg) return CrossForm::Refused;
  }
  return CrossForm::Integers;
}

bool CarriesPointer(UINT msg) { return CrossProcessForm(msg, {}) != CrossForm::Integers; }

}  // namespace zelora::win::user
