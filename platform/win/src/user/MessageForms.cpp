// Which messages may cross to another process, and how their parameters travel.
#include <algorithm>
#include <cstring>
#include <iterator>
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
  // Every message the system sends whose parameters hold an address, or that answers with an address of the
  // receiving process. The rest carry integers only; above WM_USER the target's class decides (below).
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
      {WM_GETFONT, CrossForm::kRefused},
  };
  auto isClass = [&](std::u16string_view name) {
    return targetClass.size() >= name.size() && EqualNoCase(targetClass.substr(0, name.size()), name);
  };
  // A rich edit takes and gives a POINTL where a plain edit passes coordinates.
  if ((msg == EM_POSFROMCHAR || msg == EM_CHARFROMPOS) && isClass(u"RichEdit")) return CrossForm::kRefused;
  if (msg < WM_USER) {
    for (const Entry& e : kTable) {
      if (e.msg == msg) return e.form;
    }
    return CrossForm::kIntegers;
  }
  // Application (WM_APP) and registered messages mean the same in every window.
  if (msg >= WM_APP) return CrossForm::kIntegers;
  // The classes the class library implements: of their own messages (from WM_USER) only those listed here
  // cross, as integers. Every other one passes an address, or answers with one (an image list), and is
  // refused.
  static constexpr UINT kRichEdit[] = {EM_EXLIMITTEXT, EM_EXLINEFROMCHAR, EM_GETEVENTMASK, EM_HIDESELECTION,
                                       EM_SETBKGNDCOLOR, EM_SETEVENTMASK};
  static constexpr UINT kTrackBar[] = {TBM_GETPOS,      TBM_GETRANGEMIN,  TBM_GETRANGEMAX, TBM_SETPOS,
                                       TBM_SETRANGE,    TBM_SETRANGEMIN,  TBM_SETRANGEMAX, TBM_SETPAGESIZE,
                                       TBM_GETPAGESIZE, TBM_SETLINESIZE,  TBM_GETLINESIZE};
  static constexpr UINT kUpDown[] = {UDM_SETRANGE,  UDM_GETRANGE,  UDM_SETPOS,      UDM_GETPOS,
                                     UDM_SETBUDDY,  UDM_GETBUDDY,  UDM_SETRANGE32,  UDM_SETPOS32};
  static constexpr UINT kListView[] = {
      LVM_GETBKCOLOR,   LVM_SETBKCOLOR,      LVM_GETITEMCOUNT,      LVM_DELETEITEM,
      LVM_DELETEALLITEMS, LVM_GETNEXTITEM,   LVM_ENSUREVISIBLE,     LVM_DELETECOLUMN,
      LVM_GETCOLUMNWIDTH, LVM_SETCOLUMNWIDTH, LVM_GETTOPINDEX,      LVM_GETCOUNTPERPAGE,
      LVM_SETTEXTCOLOR, LVM_SETTEXTBKCOLOR,  LVM_GETITEMSTATE,      LVM_SETITEMCOUNT,
      LVM_GETSELECTEDCOUNT, LVM_SETEXTENDEDLISTVIEWSTYLE, LVM_GETEXTENDEDLISTVIEWSTYLE, LVM_GETSELECTIONMARK,
      LVM_SETSELECTIONMARK, LVM_FIRST + 31 /* LVM_GETHEADER */};
  static constexpr UINT kTreeView[] = {TVM_DELETEITEM, TVM_EXPAND, TVM_GETCOUNT, TVM_GETNEXTITEM, TVM_SELECTITEM};
  static constexpr UINT kTab[] = {TCM_GETITEMCOUNT, TCM_DELETEITEM,  TCM_DELETEALLITEMS, TCM_GETCURSEL,
                                  TCM_SETCURSEL,    TCM_GETCURFOCUS, TCM_SETCURFOCUS};
  // The bars' messages by their offset from WM_USER (the class library names them).
  static constexpr UINT kToolBar[] = {
      WM_USER + 1,  WM_USER + 2,  WM_USER + 3,  WM_USER + 4,  WM_USER + 9,  WM_USER + 10,  // enable ... is hidden
      WM_USER + 12, WM_USER + 17, WM_USER + 18, WM_USER + 22, WM_USER + 24, WM_USER + 25,  // ... command to index
      WM_USER + 30, WM_USER + 31, WM_USER + 32, WM_USER + 33, WM_USER + 35, WM_USER + 36,  // ... set tooltips
      WM_USER + 56, WM_USER + 57, WM_USER + 58, WM_USER + 59, WM_USER + 60, WM_USER + 82,  // ... move button
      WM_USER + 84, WM_USER + 85};                                                       // extended style
  static constexpr UINT kStatusBar[] = {WM_USER + 3 /* SB_GETTEXTLENGTHA */};
  static constexpr UINT kReBar[] = {WM_USER + 2, WM_USER + 12, WM_USER + 13, WM_USER + 14, WM_USER + 27};
  static constexpr UINT kToolTip[] = {WM_USER + 1 /* TTM_ACTIVATE */, WM_USER + 13 /* TTM_GETTOOLCOUNT */};
  static constexpr UINT kComboBoxEx[] = {WM_USER + 6, WM_USER + 7};  // its combo box and edit windows
  static constexpr UINT kAnimate[] = {WM_USER + 101, WM_USER + 102, WM_USER + 104};  // play, stop, is playing
  struct ClassIntegers {
    const char16_t* cls;
    const UINT* begin;
    const UINT* end;
  };
  static constexpr ClassIntegers kLibraryClasses[] = {
      {u"RichEdit", std::begin(kRichEdit), std::end(kRichEdit)},
      {u"msctls_trackbar32", std::begin(kTrackBar), std::end(kTrackBar)},
      {u"msctls_updown32", std::begin(kUpDown), std::end(kUpDown)},
      {u"SysListView32", std::begin(kListView), std::end(kListView)},
      {u"SysTreeView32", std::begin(kTreeView), std::end(kTreeView)},
      {u"SysTabControl32", std::begin(kTab), std::end(kTab)},
      {u"ToolbarWindow32", std::begin(kToolBar), std::end(kToolBar)},
      {u"msctls_statusbar32", std::begin(kStatusBar), std::end(kStatusBar)},
      {u"ReBarWindow32", std::begin(kReBar), std::end(kReBar)},
      {u"tooltips_class32", std::begin(kToolTip), std::end(kToolTip)},
      {u"ComboBoxEx32", std::begin(kComboBoxEx), std::end(kComboBoxEx)},
      {u"SysAnimate32", std::begin(kAnimate), std::end(kAnimate)},
  };
  // The up-down's position crosses without its error flag.
  if (msg == UDM_GETPOS32 && isClass(u"msctls_updown32")) return CrossForm::kNullOnly;
  for (const ClassIntegers& c : kLibraryClasses) {
    if (isClass(c.cls)) return std::find(c.begin, c.end, msg) != c.end ? CrossForm::kIntegers : CrossForm::kRefused;
  }
  if (!isClass(u"SysHeader32")) return CrossForm::kIntegers;
  // A header's messages that pass an item, rectangle or hit-test structure (ANSI and Unicode forms).
  static constexpr uint16_t kHeaderItemMessages[] = {0x1201, 0x1203, 0x1204, 0x1205, 0x1206,
                                                     0x1207, 0x120A, 0x120B, 0x120C};
  for (uint16_t m : kHeaderItemMessages) {
    if (m == msg) return CrossForm::kRefused;
  }
  return CrossForm::kIntegers;
}

bool CrossesAsPost(UINT msg, std::u16string_view targetClass, LPARAM lParam) {
  const CrossForm form = CrossProcessForm(msg, targetClass);
  return form == CrossForm::kIntegers || (form == CrossForm::kNullOnly && lParam == 0);
}

bool CarriesPointer(UINT msg) { return CrossProcessForm(msg, {}) != CrossForm::kIntegers; }

}  // namespace zelora::win::user
