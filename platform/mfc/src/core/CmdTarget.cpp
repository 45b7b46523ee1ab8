// Command targets: message map lookup and command routing through one target.
#include "mfc/CmdTarget.h"

#include <mutex>

#include "win/menus.h"

using namespace zelora::mfc;

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace zelora::mfc {

namespace {
std::recursive_mutex& MapMutex() {
  static std::recursive_mutex m;
  return m;
}

bool Matches(const MessageEntry& e, UINT message, UINT code, UINT id) {
  if (e.registered) return message >= 0xC000 && *e.registered == message;
  if (e.message != message) return false;
  if (message == WM_COMMAND || message == WM_NOTIFY) return e.code == code && id >= e.firstId && id <= e.lastId;
  if (message == WM_REFLECT_BASE + WM_NOTIFY) return e.code == code;
  return true;
}
}  // namespace

void AppendEntry(const MessageMap* map, const MessageEntry& entry) {
  std::lock_guard<std::recursive_mutex> lock(MapMutex());
  if (map && map->appended) map->appended->push_back(entry);
}

const MessageEntry* FindEntry(const MessageMap* map, UINT message, UINT code, UINT id) {
  std::lock_guard<std::recursive_mutex> lock(MapMutex());
  for (; map; map = map->base ? map->base() : nullptr) {
    for (const MessageEntry* e = map->entries; e && (e->message || e->registered); ++e)
      if (Matches(*e, message, code, id)) return e;
    if (map->appended)
      for (const MessageEntry& e : *map->appended)
        if (Matches(e, message, code, id)) return &e;
    if (map->base && map->base() == map) break;
  }
  return nullptr;
}

}  // namespace zelora::mfc

const MessageMap* CCmdTarget::GetThisMessageMap() {
  static const MessageEntry entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const MessageMap map = {nullptr, entries, nullptr};
  return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  const UINT c = static_cast<UINT>(code);
  const MessageEntry* e = FindEntry(GetMessageMap(), WM_COMMAND, c, id);
  if (!e) return FALSE;
  if (handlerInfo) return TRUE;  // only asked whether a handler exists
  MsgArgs args{WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(id, c))), 0, id, c, extra};
  LRESULT r = e->thunk(this, args);
  if (c == CN_UPDATE_COMMAND_UI && extra) {
    auto* ui = static_cast<CCmdUI*>(extra);
    if (ui->m_bContinueRouting) {
      ui->m_bContinueRouting = FALSE;
      return FALSE;
    }
  }
  return r == 2 ? FALSE : TRUE;  // ON_COMMAND_EX handlers may pass the command on
}

void CCmdUI::Enable(BOOL on) {
  m_bEnableChanged = TRUE;
  if (m_hMenu) EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void CCmdUI::SetCheck(int check) {
  if (m_hMenu) CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetRadio(BOOL on) {
  if (!m_hMenu) return;
  if (on) CheckMenuRadioItem(m_hMenu, m_nIndex, m_nIndex, m_nIndex, MF_BYPOSITION);
  else CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | MF_UNCHECKED);
}

void CCmdUI::SetText(const char* text) {
  if (!m_hMenu) return;
  UINT state = GetMenuState(m_hMenu, m_nIndex, MF_BYPOSITION);
  ModifyMenuA(m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_DEFAULT)),
              m_nID, text);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  m_bEnableChanged = FALSE;
  BOOL handled = target && target->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
  if (!handled && disableIfNoHandler && !m_bEnableChanged) {
    // A command is available when some target handles it.
    Enable(target && target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, reinterpret_cast<void*>(1)));
  }
  return handled;
}
