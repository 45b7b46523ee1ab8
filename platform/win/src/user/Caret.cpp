// The caret.
#include "Focus.h"
#include "HookTable.h"
#include "ThreadQueue.h"
#include "Window.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace {

void CaretEvent(ThreadQueue& q, DWORD event) {
  if (q.caret.hwnd) RaiseEvent(event, q.caret.hwnd, OBJID_CARET, CHILDID_SELF);
  PublishThreadState(q);
}

}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  auto q = ThreadQueue::Current();
  auto w = FindLocalWindow(hwnd);
  if (!w || w->tid != q->Tid()) return SetLastError(ERROR_ACCESS_DENIED), FALSE;
  if (q->caret.hwnd) DestroyCaret();
  q->caret = Caret{hwnd, width > 0 ? width : 1, height > 0 ? height : 16, POINT{0, 0}, 1};
  CaretEvent(*q, EVENT_OBJECT_CREATE);
  return TRUE;
}

BOOL DestroyCaret() {
  auto q = ThreadQueue::Current();
  if (!q->caret.hwnd) return FALSE;
  if (q->caret.hideCount <= 0) CaretEvent(*q, EVENT_OBJECT_HIDE);
  CaretEvent(*q, EVENT_OBJECT_DESTROY);
  q->caret = Caret{};
  PublishThreadState(*q);
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  auto q = ThreadQueue::Current();
  if (!q->caret.hwnd) return FALSE;
  if (q->caret.pos.x == x && q->caret.pos.y == y) return TRUE;
  q->caret.pos = POINT{x, y};
  CaretEvent(*q, EVENT_OBJECT_LOCATIONCHANGE);
  return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
  auto q = ThreadQueue::Current();
  if (!point) return FALSE;
  *point = q->caret.pos;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  auto q = ThreadQueue::Current();
  if (!q->caret.hwnd || (hwnd && hwnd != q->caret.hwnd)) return FALSE;
  if (q->caret.hideCount > 0 && --q->caret.hideCount == 0) CaretEvent(*q, EVENT_OBJECT_SHOW);
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  auto q = ThreadQueue::Current();
  if (!q->caret.hwnd || (hwnd && hwnd != q->caret.hwnd)) return FALSE;
  if (q->caret.hideCount++ == 0) CaretEvent(*q, EVENT_OBJECT_HIDE);
  return TRUE;
}
