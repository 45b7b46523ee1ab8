// Command targets and message maps.
//
// A message map is a static table of entries, each a message (or WM_COMMAND with a notification code and a
// range of ids, or WM_NOTIFY with a code and an id, or a registered message whose number is read from a
// variable at run time) with a typed handler. Tables chain to their base class's table; entries appended at
// run time (AppendEntry) follow the static ones. A message is looked up from the first entry of the most
// derived table on; the first match wins. The familiar macro spellings (BEGIN_MESSAGE_MAP, ON_COMMAND,
// ON_WM_SIZE ...) build the entries; handlers are checked by the compiler.
#pragma once

#include <vector>

#include <memory>

#include "com/dispatch.h"
#include "mfc/Object.h"
#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CCmdTarget;
class CCmdUI;

// Notification codes of command routing: a command, and the request to update a command's user interface.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

namespace zelora::mfc {

struct DispatchMap;
struct InterfaceMap;

// What a handler gets: the message and, for commands, their id, code and extra data (the CCmdUI of an
// update request).
struct MsgArgs {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  UINT id = 0;
  UINT code = 0;
  void* extra = nullptr;
};

using Thunk = LRESULT (*)(CCmdTarget* target, const MsgArgs& args);

struct MessageEntry {
  UINT message;        // WM_COMMAND, WM_NOTIFY or any message; 0 ends a static table
  UINT code;           // notification code (commands, notifications)
  UINT firstId;        // id range of commands and notifications
  UINT lastId;
  const UINT* registered;  // a registered message: its number is read here (message is then 0xC000)
  Thunk thunk;
};

struct MessageMap {
  const MessageMap* (*base)();
  const MessageEntry* entries;
  std::vector<MessageEntry>* appended;  // entries added at run time
};

// Adds an entry at the end of a class's table (before its end).
void AppendEntry(const MessageMap* map, const MessageEntry& entry);
// The first entry of the chain that matches; null when none does.
const MessageEntry* FindEntry(const MessageMap* map, UINT message, UINT code, UINT id);

}  // namespace zelora::mfc

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget();
  ~CCmdTarget() override;

  // Offers a command (code CN_COMMAND), an update request (CN_UPDATE_COMMAND_UI, extra the CCmdUI) or a
  // control notification to this target's map; true when an entry took it.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);
  virtual const zelora::mfc::MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
  static const zelora::mfc::MessageMap* GetThisMessageMap();

  // Automation (see mfc/Automation.h): the target's IDispatch over its dispatch map, its IUnknown, and the
  // interfaces of its interface map. The count of references starts at 1 (the creator's); when it falls to
  // 0, OnFinalRelease runs (it deletes the target).
  void EnableAutomation();
  IDispatch* GetIDispatch(BOOL addRef);
  IUnknown* GetControllingUnknown();
  ULONG InternalAddRef();
  ULONG InternalRelease();
  HRESULT InternalQueryInterface(REFIID iid, void** out);
  virtual void OnFinalRelease() { delete this; }
  virtual const zelora::mfc::DispatchMap* GetDispatchMap() const { return GetThisDispatchMap(); }
  virtual const zelora::mfc::InterfaceMap* GetInterfaceMap() const { return GetThisInterfaceMap(); }
  static const zelora::mfc::DispatchMap* GetThisDispatchMap();
  static const zelora::mfc::InterfaceMap* GetThisInterfaceMap();

 private:
  struct XDispatch;
  std::unique_ptr<XDispatch> m_xDispatch;
  ULONG m_dwRef = 1;
};

// The user-interface state of one command: the menu item being shown, set by update handlers.
class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  HMENU m_hMenu = nullptr;  // the menu that holds the item (null for other user interfaces)
  HMENU m_hSubMenu = nullptr;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(const char* text);
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Routes the request through `target` (its OnCmdMsg chain). True when a handler answered it.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// ---------------------------------------------------------------------------------------------------------
// Message map macros.

#define DECLARE_MESSAGE_MAP()                                               \
 protected:                                                                 \
  static const zelora::mfc::MessageMap* GetThisMessageMap();               \
  const zelora::mfc::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                              \
  const zelora::mfc::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }            \
  const zelora::mfc::MessageMap* theClass::GetThisMessageMap() {                                             \
    using ThisClass = theClass;                                                                              \
    using TheBaseClass = baseClass;                                                                          \
    static const zelora::mfc::MessageEntry entries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    {0, 0, 0, 0, nullptr, nullptr}};                                                                         \
    static std::vector<zelora::mfc::MessageEntry> appended;                                                  \
    static const zelora::mfc::MessageMap map = {&TheBaseClass::GetThisMessageMap, entries, &appended};      \
    return &map;                                                                                             \
  }

#define ZEL_ENTRY(msg, code, first, last, body)                                                              \
  {msg, code, first, last, nullptr,                                                                          \
   [](CCmdTarget* t, const zelora::mfc::MsgArgs& a) -> LRESULT {                                             \
     [[maybe_unused]] ThisClass* p = static_cast<ThisClass*>(t);                                             \
     [[maybe_unused]] const zelora::mfc::MsgArgs& args = a;                                                  \
     body                                                                                                    \
   }},

#define ON_COMMAND(id, fn) ZEL_ENTRY(WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), p->fn(); return 0;)
#define ON_COMMAND_RANGE(first, last, fn) \
  ZEL_ENTRY(WM_COMMAND, CN_COMMAND, (UINT)(first), (UINT)(last), p->fn(args.id); return 0;)
#define ON_COMMAND_EX(id, fn) ZEL_ENTRY(WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), return p->fn(args.id) ? 1 : 2;)
#define ON_UPDATE_COMMAND_UI(id, fn) \
  ZEL_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), p->fn(static_cast<CCmdUI*>(args.extra)); return 0;)
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                          \
  ZEL_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(first), (UINT)(last), \
            p->fn(static_cast<CCmdUI*>(args.extra)); return 0;)
#define ON_CONTROL(code, id, fn) ZEL_ENTRY(WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), p->fn(); return 0;)
#define ON_NOTIFY(code, id, fn)                                                              \
  ZEL_ENTRY(WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), LRESULT r = 0;                  \
            p->fn(reinterpret_cast<NMHDR*>(args.lParam), &r); return r;)
#define ON_MESSAGE(msg, fn) ZEL_ENTRY((UINT)(msg), 0, 0, 0, return p->fn(args.wParam, args.lParam);)
#define ON_REGISTERED_MESSAGE(var, fn)                                                        \
  {0xC000, 0, 0, 0, &(var), [](CCmdTarget* t, const zelora::mfc::MsgArgs& a) -> LRESULT {    \
     return static_cast<ThisClass*>(t)->fn(a.wParam, a.lParam);                               \
   }},

#define ON_WM_CREATE() ZEL_ENTRY(WM_CREATE, 0, 0, 0, return p->OnCreate(reinterpret_cast<LPCREATESTRUCT>(args.lParam));)
#define ON_WM_DESTROY() ZEL_ENTRY(WM_DESTROY, 0, 0, 0, p->OnDestroy(); return 0;)
#define ON_WM_CLOSE() ZEL_ENTRY(WM_CLOSE, 0, 0, 0, p->OnClose(); return 0;)
#define ON_WM_SIZE() \
  ZEL_ENTRY(WM_SIZE, 0, 0, 0, p->OnSize((UINT)args.wParam, LOWORD(args.lParam), HIWORD(args.lParam)); return 0;)
#define ON_WM_MOVE() ZEL_ENTRY(WM_MOVE, 0, 0, 0, p->OnMove((short)LOWORD(args.lParam), (short)HIWORD(args.lParam)); return 0;)
#define ON_WM_SIZING() ZEL_ENTRY(WM_SIZING, 0, 0, 0, p->OnSizing((UINT)args.wParam, reinterpret_cast<LPRECT>(args.lParam)); return TRUE;)
#define ON_WM_PAINT() ZEL_ENTRY(WM_PAINT, 0, 0, 0, p->OnPaint(); return 0;)
#define ON_WM_TIMER() ZEL_ENTRY(WM_TIMER, 0, 0, 0, p->OnTimer((UINT_PTR)args.wParam); return 0;)
#define ON_WM_SETFOCUS() ZEL_ENTRY(WM_SETFOCUS, 0, 0, 0, p->OnSetFocus(CWnd::FromHandle((HWND)args.wParam)); return 0;)
#define ON_WM_KILLFOCUS() ZEL_ENTRY(WM_KILLFOCUS, 0, 0, 0, p->OnKillFocus(CWnd::FromHandle((HWND)args.wParam)); return 0;)
#define ON_WM_KEYDOWN()                                                                                      \
  ZEL_ENTRY(WM_KEYDOWN, 0, 0, 0,                                                                             \
            p->OnKeyDown((UINT)args.wParam, LOWORD(args.lParam), (UINT)HIWORD((DWORD)args.lParam)); return 0;)
#define ON_WM_KEYUP()                                                                                        \
  ZEL_ENTRY(WM_KEYUP, 0, 0, 0,                                                                               \
            p->OnKeyUp((UINT)args.wParam, LOWORD(args.lParam), (UINT)HIWORD((DWORD)args.lParam)); return 0;)
#define ON_WM_CHAR()                                                                                         \
  ZEL_ENTRY(WM_CHAR, 0, 0, 0, p->OnChar((UINT)args.wParam, LOWORD(args.lParam), (UINT)HIWORD((DWORD)args.lParam)); \
            return 0;)
#define ON_WM_ACTIVATE()                                                                                     \
  ZEL_ENTRY(WM_ACTIVATE, 0, 0, 0,                                                                            \
            p->OnActivate(LOWORD(args.wParam), CWnd::FromHandle((HWND)args.lParam), HIWORD(args.wParam)); return 0;)
#define ON_WM_INITMENU() ZEL_ENTRY(WM_INITMENU, 0, 0, 0, p->OnInitMenu(CMenu::FromHandle((HMENU)args.wParam)); return 0;)
#define ON_WM_INITMENUPOPUP()                                                                                \
  ZEL_ENTRY(WM_INITMENUPOPUP, 0, 0, 0,                                                                       \
            p->OnInitMenuPopup(CMenu::FromHandle((HMENU)args.wParam), LOWORD(args.lParam), HIWORD(args.lParam)); \
            return 0;)
#define ON_WM_MENUSELECT() \
  ZEL_ENTRY(WM_MENUSELECT, 0, 0, 0, p->OnMenuSelect(LOWORD(args.wParam), HIWORD(args.wParam), (HMENU)args.lParam); return 0;)
#define ON_WM_MENUCHAR()                                                                                     \
  ZEL_ENTRY(WM_MENUCHAR, 0, 0, 0,                                                                            \
            return p->OnMenuChar(LOWORD(args.wParam), HIWORD(args.wParam), CMenu::FromHandle((HMENU)args.lParam));)
#define ON_WM_EXITMENULOOP() ZEL_ENTRY(WM_EXITMENULOOP, 0, 0, 0, p->OnExitMenuLoop((BOOL)args.wParam); return 0;)
#define ON_WM_HELPINFO() ZEL_ENTRY(WM_HELP, 0, 0, 0, return p->OnHelpInfo(reinterpret_cast<HELPINFO*>(args.lParam));)
#define ON_WM_LBUTTONDOWN() \
  ZEL_ENTRY(WM_LBUTTONDOWN, 0, 0, 0, p->OnLButtonDown((UINT)args.wParam, CPoint((short)LOWORD(args.lParam), (short)HIWORD(args.lParam))); return 0;)
#define ON_WM_LBUTTONUP() \
  ZEL_ENTRY(WM_LBUTTONUP, 0, 0, 0, p->OnLButtonUp((UINT)args.wParam, CPoint((short)LOWORD(args.lParam), (short)HIWORD(args.lParam))); return 0;)
#define ON_WM_MOUSEMOVE() \
  ZEL_ENTRY(WM_MOUSEMOVE, 0, 0, 0, p->OnMouseMove((UINT)args.wParam, CPoint((short)LOWORD(args.lParam), (short)HIWORD(args.lParam))); return 0;)
// Control notifications (WM_COMMAND with the control's code).
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_SETFOCUS(id, fn) ON_CONTROL(LBN_SETFOCUS, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(LBN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
// A notification the control sent its parent, handled by the control's own object (reflected).
#define WM_REFLECT_BASE 0xBC00
#define ON_NOTIFY_REFLECT(code, fn)                                                                  \
  ZEL_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0, LRESULT r = 0;                          \
            p->fn(reinterpret_cast<NMHDR*>(args.lParam), &r); return r;)
#define ON_WM_DRAWITEM() \
  ZEL_ENTRY(WM_DRAWITEM, 0, 0, 0, p->OnDrawItem((int)args.wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(args.lParam)); return TRUE;)
#define ON_WM_SHOWWINDOW() ZEL_ENTRY(WM_SHOWWINDOW, 0, 0, 0, p->OnShowWindow((BOOL)args.wParam, (UINT)args.lParam); return 0;)
#define ON_WM_RBUTTONUP() \
  ZEL_ENTRY(WM_RBUTTONUP, 0, 0, 0, p->OnRButtonUp((UINT)args.wParam, CPoint((short)LOWORD(args.lParam), (short)HIWORD(args.lParam))); return 0;)
#define ON_WM_LBUTTONDBLCLK() \
  ZEL_ENTRY(WM_LBUTTONDBLCLK, 0, 0, 0, p->OnLButtonDblClk((UINT)args.wParam, CPoint((short)LOWORD(args.lParam), (short)HIWORD(args.lParam))); return 0;)
#define ON_WM_SYSCOLORCHANGE() ZEL_ENTRY(WM_SYSCOLORCHANGE, 0, 0, 0, p->OnSysColorChange(); return 0;)

ZELORA_API_END
