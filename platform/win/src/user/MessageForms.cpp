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
#include "win/controls.h"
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
      {WM_CREATE, CrossForm::kRefused},          {WM_SETTEXT, CrossForm::kTextIn},
      {WM_GETTEXT, CrossForm::kTextOut},         {WM_SETTINGCHANGE, CrossForm::kRefused},
      {WM_DEVMODECHANGE, CrossForm::kTextIn},    {WM_GETMINMAXINFO, CrossForm::kRefused},
      {WM_DRAWITEM, CrossForm::kRefused},        {WM_MEASUREITEM, CrossForm::kRefused},
      {WM_DELETEITEM, CrossForm::kRefused},      {WM_COMPAREITEM, CrossForm::kRefused},
      {WM_WINDOWPOSCHANGING, CrossForm::kRefused}, {WM_WINDOWPOSCHANGED, CrossForm::kRefused},
      {WM_COPYDATA, CrossForm::kCopyData},       {WM_NOTIFY, CrossForm::kRefused},
      {WM_HELP, CrossForm::kRefused},            {WM_STYLECHANGING, CrossForm::kRefused},
      {WM_STYLECHANGED, CrossForm::kRefused},    {WM_NCCREATE, CrossForm::kRefused},
      {WM_NCCALCSIZE, CrossForm::kRefused},      {WM_GETDLGCODE, CrossForm::kNullOnly},
      {EM_GETSEL, CrossForm::kSelectionOut},     {EM_GETRECT, CrossForm::kRefused},
      {EM_SETRECT, CrossForm::kRefused},         {EM_SETRECTNP, CrossForm::kRefused},
      {EM_REPLACESEL, CrossForm::kTextIn},       {EM_GETLINE, CrossForm::kRefused},
      {EM_SETTABSTOPS, CrossForm::kRefused},     {CB_GETEDITSEL, CrossForm::kSelectionOut},
      {CB_ADDSTRING, CrossForm::kRefused},       {CB_DIR, CrossForm::kRefused},
      {CB_GETLBTEXT, CrossForm::kItemTextOut},   {CB_GETLBTEXTLEN, CrossForm::kItemTextLength},
      {CB_INSERTSTRING, CrossForm::kRefused},    {CB_FINDSTRING, CrossForm::kRefused},
      {CB_SELECTSTRING, CrossForm::kRefused},    {CB_GETDROPPEDCONTROLRECT, CrossForm::kRefused},
      {CB_FINDSTRINGEXACT, CrossForm::kRefused}, {LB_ADDSTRING, CrossForm::kRefused},
      {LB_INSERTSTRING, CrossForm::kRefused},    {LB_GETTEXT, CrossForm::kItemTextOut},
      {LB_GETTEXTLEN, CrossForm::kItemTextLength}, {LB_SELECTSTRING, CrossForm::kRefused},
      {LB_DIR, CrossForm::kRefused},             {LB_FINDSTRING, CrossForm::kRefused},
      {LB_GETSELITEMS, CrossForm::kRefused},     {LB_SETTABSTOPS, CrossForm::kRefused},
      {LB_GETITEMRECT, CrossForm::kRefused},     {LB_FINDSTRINGEXACT, CrossForm::kRefused},
      {WM_SIZING, CrossForm::kRectInOut},        {WM_MOVING, CrossForm::kRectInOut},
      {WM_MDICREATE, CrossForm::kRefused},       {WM_DROPFILES, CrossForm::kRefused},
  };
  static constexpr Entry kRichEdit[] = {
      {EM_EXGETSEL, CrossForm::kRefused},        {EM_EXSETSEL, CrossForm::kRefused},
      {EM_FINDTEXT, CrossForm::kRefused},        {EM_GETCHARFORMAT, CrossForm::kRefused},
      {EM_GETPARAFORMAT, CrossForm::kRefused},   {EM_SETCHARFORMAT, CrossForm::kRefused},
      {EM_SETPARAFORMAT, CrossForm::kRefused},   {EM_STREAMIN, CrossForm::kRefused},
      {EM_STREAMOUT, CrossForm::kRefused},       {EM_GETTEXTRANGE, CrossForm::kRefused},
      {EM_FINDTEXTEX, CrossForm::kRefused},      {EM_GETTEXTEX, CrossForm::kRefused},
      {EM_GETTEXTLENGTHEX, CrossForm::kRefused}, {EM_SETTEXTEX, CrossForm::kRefused},
      {EM_FINDTEXTW, CrossForm::kRefused},       {EM_FINDTEXTEXW, CrossForm::kRefused},
  };
  if (msg < WM_USER) {
    for (const Entry& e : kTable) {
      if (e.msg == msg) return e.form;
    }
    return CrossForm::kIntegers;
  }
  auto isClass = [&](std::u16string_view name) {
    return targetClass.size() >= name.size() && EqualNoCase(targetClass.substr(0, name.size()), name);
  };
  if (isClass(u"RichEdit")) {
    for (const Entry& e : kRichEdit) {
      if (e.msg == msg) return e.form;
    }
    return CrossForm::kIntegers;
  }
  // Track bar rectangles and up-down limits come back through addresses; the up-down's position crosses
  // without its error flag.
  if (isClass(u"msctls_trackbar32")) {
    return msg == TBM_GETTHUMBRECT || msg == TBM_GETCHANNELRECT ? CrossForm::kRefused : CrossForm::kIntegers;
  }
  if (isClass(u"msctls_updown32")) {
    if (msg == UDM_GETRANGE32) return CrossForm::kRefused;
    return msg == UDM_GETPOS32 ? CrossForm::kNullOnly : CrossForm::kIntegers;
  }
  if (!isClass(u"SysListView32") && !isClass(u"SysTreeView32") && !isClass(u"SysHeader32") &&
      !isClass(u"SysTabControl32")) {
    return CrossForm::kIntegers;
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
    if (m == msg) return CrossForm::kRefused;
  }
  return CrossForm::kIntegers;
}

bool CarriesPointer(UINT msg) { return CrossProcessForm(msg, {}) != CrossForm::kIntegers; }

}  // namespace zelora::win::user
