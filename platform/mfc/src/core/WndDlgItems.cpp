// CWnd's helpers for the controls of a dialog: texts, numbers, checks, radio groups and tab order.
#include <cstdlib>

#include "mfc/Wnd.h"

int CWnd::GetDlgItemText(int id, CString& text) const {
  CWnd* item = GetDlgItem(id);
  if (!item) {
    text.Empty();
    return 0;
  }
  item->GetWindowText(text);
  return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
  char buf[16];
  std::snprintf(buf, sizeof buf, isSigned ? "%d" : "%u", isSigned ? static_cast<int>(value) : value);
  SetDlgItemText(id, buf);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  CString text;
  GetDlgItemText(id, text);
  text.Trim();
  const char* s = text.GetString();
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  bool ok = *s && end && *end == 0 && errno == 0;
  if (ok && isSigned) ok = v >= INT32_MIN && v <= INT32_MAX;
  if (ok && !isSigned) ok = v >= 0 && v <= static_cast<long long>(UINT32_MAX);
  if (translated) *translated = ok;
  return ok ? static_cast<UINT>(v) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check) { SendDlgItemMessage(id, BM_SETCHECK, check, 0); }

UINT CWnd::IsDlgButtonChecked(int id) const { return static_cast<UINT>(SendDlgItemMessage(id, BM_GETCHECK, 0, 0)); }

void CWnd::CheckRadioButton(int first, int last, int check) {
  for (int id = first; id <= last; ++id) CheckDlgButton(id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::GetCheckedRadioButton(int first, int last) const {
  for (int id = first; id <= last; ++id)
    if (IsDlgButtonChecked(id) == BST_CHECKED) return id;
  return 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  const DWORD old = GetStyle();
  const DWORD now = (old & ~remove) | add;
  if (now == old) return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(now));
  if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT area{}, r{};
  HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  if (!owner || !::IsWindowVisible(owner) || !::GetWindowRect(owner, &area)) SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  GetWindowRect(&r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(nullptr, area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {
bool Tabbable(HWND h) {
  const LONG style = ::GetWindowLongA(h, GWL_STYLE);
  return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}


// The controls of a dialog in tab order: a visible, enabled child with WS_EX_CONTROLPARENT (a property page)
// stands for its own controls, in their order.
void CollectTabItems(HWND parent, std::vector<HWND>& items, int depth) {
  for (HWND h = ::GetWindow(parent, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    const LONG style = ::GetWindowLongA(h, GWL_STYLE);
    if (depth < 8 && (::GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && (style & WS_VISIBLE) &&
        !(style & WS_DISABLED)) {
      CollectTabItems(h, items, depth + 1);
    } else {
      items.push_back(h);
    }
  }
}
}  // namespace

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
  std::vector<HWND> items;
  CollectTabItems(m_hWnd, items, 0);
  if (items.empty()) return nullptr;
  const int n = static_cast<int>(items.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (control && items[static_cast<size_t>(i)] == control->m_hWnd) at = i;
  if (at < 0) at = previous ? 0 : n - 1;
  for (int k = 1; k <= n; ++k) {
    const int i = ((at + (previous ? -k : k)) % n + n) % n;
    if (Tabbable(items[static_cast<size_t>(i)])) return FromHandle(items[static_cast<size_t>(i)]);
  }
  return nullptr;
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const {
  if (!control) return nullptr;
  // The group: from the item with WS_GROUP at or before the control to the item before the next WS_GROUP.
  HWND first = control->m_hWnd;
  while (!(::GetWindowLongA(first, GWL_STYLE) & WS_GROUP)) {
    HWND prev = ::GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  std::vector<HWND> group;
  for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h != first && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
    group.push_back(h);
  }
  const int n = static_cast<int>(group.size());
  int at = 0;
  for (int i = 0; i < n; ++i)
    if (group[static_cast<size_t>(i)] == control->m_hWnd) at = i;
  for (int k = 1; k <= n; ++k) {
    const int i = ((at + (previous ? -k : k)) % n + n) % n;
    const LONG style = ::GetWindowLongA(group[static_cast<size_t>(i)], GWL_STYLE);
    if ((style & WS_VISIBLE) && !(style & WS_DISABLED)) return FromHandle(group[static_cast<size_t>(i)]);
  }
  return control;
}
