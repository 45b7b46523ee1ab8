// Posted and sent messages, retrieval, dispatch, waiting, registered messages and timers.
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

namespace {

constexpr size_t kMaxTextTransfer = 1 << 20;  // characters of WM_GETTEXT/WM_SETTEXT across processes
constexpr DWORD kPostWriteLimitMs = 5000;     // how long a post may wait for a peer's socket to take it
constexpr uint64_t kHungAfterMs = 5000;       // SMTO_ABORTIFHUNG

bool RangeIncludes(UINT min, UINT max, UINT msg) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

bool FilterMatches(const MSG& m, HWND filter, UINT min, UINT max) {
  if (!RangeIncludes(min, max, m.message)) return false;
  if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return m.hwnd == nullptr;
  if (filter) return m.hwnd == filter || IsChild(filter, m.hwnd);
  return true;
}

pid_t ProcessOfThread(pid_t tid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(tid));
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[2048];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return 0;
  buf[n] = 0;
  const char* t = strstr(buf, "\nTgid:");
  return t ? static_cast<pid_t>(atoi(t + 6)) : 0;
}

// Waits for the answer of a message sent to another thread or process, handling messages sent to this
// thread in the meantime.
bool WaitReply(ReplySlot& slot, DWORD timeoutMs, UINT flags) {
  auto q = ThreadQueue::Current();
  const uint64_t start = Now();
  for (;;) {
    if (slot.state.load(std::memory_order_acquire) != 0) return true;
    q->ClearWake();
    if (!(flags & SMTO_BLOCK)) HandlePendingSent(*q);
    if (slot.state.load(std::memory_order_acquire) != 0) return true;
    DWORD wait = INFINITE;
    if (timeoutMs != INFINITE) {
      uint64_t elapsed = Now() - start;
      if (elapsed >= timeoutMs) return false;
      wait = static_cast<DWORD>(timeoutMs - elapsed);
    }
    // The layer's clock may be driven by a test; never sleep past a slice of real time on it.
    q->WaitWake(std::min<DWORD>(wait, 50));
  }
}

bool PostToThread(pid_t tid, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CarriesPointer(msg)) return SetLastError(ERROR_MESSAGE_SYNC_ONLY), FALSE;
  MSG m{nullptr, msg, wParam, lParam, TickNow32(), {}};
  if (auto q = ThreadQueue::Find(tid)) return q->PushPosted(m);
  pid_t pid = ProcessOfThread(tid);
  if (pid <= 0) return SetLastError(ERROR_INVALID_THREAD_ID), FALSE;
  if (pid == getpid()) return SetLastError(ERROR_INVALID_THREAD_ID), FALSE;  // a thread without a queue
  EnsureReachable();
  WireMessage w{};
  w.msg = msg;
  w.wParam = wParam;
  w.lParam = lParam;
  w.tid = tid;
  w.time = m.time;
  if (!Messenger::The().SendFrame(pid, FrameType::Post, &w, sizeof w, nullptr, 0, kPostWriteLimitMs)) {
    return SetLastError(ERROR_INVALID_THREAD_ID), FALSE;
  }
  return TRUE;
}

BOOL PostImpl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CarriesPointer(msg)) return SetLastError(ERROR_MESSAGE_SYNC_ONLY), FALSE;
  if (!hwnd) return PostToThread(CurrentTid(), msg, wParam, lParam);
  if (hwnd == HWND_BROADCAST) {
    for (auto& w : UserStation::The().Windows(true, false)) PostImpl(w.hwnd, msg, wParam, lParam);
    return TRUE;
  }
  if (auto w = FindLocalWindow(hwnd)) {
    auto q = w->queue.lock();
    if (!q) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    return q->PushPosted(MSG{hwnd, msg, wParam, lParam, TickNow32(), {}});
  }
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  EnsureReachable();
  WireMessage m{};
  m.hwnd = HandleValue(hwnd);
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.tid = info.tid;
  m.time = TickNow32();
  if (!Messenger::The().SendFrame(info.pid, FrameType::Post, &m, sizeof m, nullptr, 0, kPostWriteLimitMs)) {
    return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  }
  return TRUE;
}

bool SendRemote(const WindowInfo& info, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, UINT flags,
                DWORD timeoutMs, LRESULT* result) {
  std::vector<uint8_t> payload;
  WireMessage m{};
  m.hwnd = HandleValue(info.hwnd);
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.tid = info.tid;
  m.time = TickNow32();
  m.flags = 1;  // the receiver gets text in UTF-16
  const CrossForm form = CrossProcessForm(msg, info.className);
  switch (form) {
    case CrossForm::CopyData: {
      auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!cds || (cds->cbData && !cds->lpData)) return SetLastError(ERROR_INVALID_PARAMETER), false;
      uint64_t data = cds->dwData;
      payload.resize(sizeof data + cds->cbData);
      std::memcpy(payload.data(), &data, sizeof data);
      if (cds->cbData) std::memcpy(payload.data() + sizeof data, cds->lpData, cds->cbData);
      m.lParam = 0;
      break;
    }
    case CrossForm::TextIn: {
      std::u16string text = unicode ? FromWide(reinterpret_cast<const char16_t*>(lParam))
                                    : FromAnsi(reinterpret_cast<const char*>(lParam));
      if (text.size() > kMaxTextTransfer) text.resize(kMaxTextTransfer);
      payload.resize(text.size() * 2);
      std::memcpy(payload.data(), text.data(), payload.size());
      m.lParam = 0;
      break;
    }
    case CrossForm::TextOut:
      if (!lParam || wParam == 0) {
        *result = 0;
        return true;
      }
      m.wParam = std::min<WPARAM>(wParam, kMaxTextTransfer);
      m.lParam = 0;
      break;
    case CrossForm::NullOnly:
      if (lParam) return SetLastError(ERROR_MESSAGE_SYNC_ONLY), false;
      break;
    case CrossForm::SelectionOut:  // only whether each DWORD is asked for crosses
      m.wParam = wParam != 0;
      m.lParam = lParam != 0;
      break;
    case CrossForm::ItemTextOut:
    case CrossForm::ItemTextLength:
      m.lParam = 0;
      break;
    case CrossForm::RectInOut:
      if (!lParam) return SetLastError(ERROR_INVALID_PARAMETER), false;
      payload.resize(sizeof(RECT));
      std::memcpy(payload.data(), reinterpret_cast<const RECT*>(lParam), sizeof(RECT));
      m.lParam = 0;
      break;
    case CrossForm::Refused:
      return SetLastError(ERROR_MESSAGE_SYNC_ONLY), false;
    case CrossForm::Integers:
      break;
  }
  auto slot = std::make_shared<ReplySlot>();
  slot->waiter = ThreadQueue::Current();
  EnsureReachable();
  Messenger& messenger = Messenger::The();
  m.seq = messenger.NextSeq();
  if (timeoutMs == INFINITE) timeoutMs = kCrossProcessSendLimitMs;
  if (!messenger.SendRequest(info.pid, m, payload, slot, timeoutMs)) {
    return SetLastError(ERROR_TIMEOUT), false;
  }
  if (!WaitReply(*slot, timeoutMs, flags)) {
    messenger.CancelRequest(info.pid, m.seq);
    return SetLastError(ERROR_TIMEOUT), false;
  }
  if (slot->state.load() != 1) return SetLastError(ERROR_TIMEOUT), false;  // the peer died or refused
  *result = slot->result;
  const std::vector<uint8_t>& back = slot->payload;
  const std::u16string text(reinterpret_cast<const char16_t*>(back.data()), back.size() / 2);
  switch (form) {
    case CrossForm::TextOut: {
      int size = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF));
      *result = unicode ? CopyOut(text, reinterpret_cast<LPWSTR>(lParam), size)
                        : CopyOut(text, reinterpret_cast<LPSTR>(lParam), size);
      break;
    }
    case CrossForm::SelectionOut: {
      DWORD pair[2] = {0, 0};
      if (back.size() >= sizeof pair) std::memcpy(pair, back.data(), sizeof pair);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = pair[0];
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = pair[1];
      break;
    }
    case CrossForm::ItemTextOut:
    case CrossForm::ItemTextLength: {
      if (*result < 0) break;  // LB_ERR / CB_ERR
      // Lengths and text in the sender's encoding, so that a buffer sized by the one fits the other.
      const std::string ansi = unicode ? std::string() : WideToAnsi(text);
      *result = static_cast<LRESULT>(unicode ? text.size() : ansi.size());
      if (form == CrossForm::ItemTextLength || !lParam) break;
      if (unicode) {
        std::memcpy(reinterpret_cast<char16_t*>(lParam), text.data(), text.size() * sizeof(char16_t));
        reinterpret_cast<char16_t*>(lParam)[text.size()] = 0;
      } else {
        std::memcpy(reinterpret_cast<char*>(lParam), ansi.data(), ansi.size());
        reinterpret_cast<char*>(lParam)[ansi.size()] = 0;
      }
      break;
    }
    case CrossForm::RectInOut:
      if (back.size() >= sizeof(RECT)) std::memcpy(reinterpret_cast<RECT*>(lParam), back.data(), sizeof(RECT));
      break;
    default:
      break;
  }
  return true;
}

// Retrieval of one message for the calling thread. Returns true with *out filled.
bool Retrieve(ThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max, UINT removeFlags, bool unicode) {
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  HookTable& hooks = HookTable::The();
  q.lastPump.store(Now(), std::memory_order_relaxed);
  for (;;) {
    hooks.Refresh();
    HandlePendingSent(q);
    bool got = false;
    bool isInput = false;
    bool foreign = false;
    InputItem input;
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (FilterMatches(*it, filter, min, max)) {
          *out = *it;
          foreign = it->foreign;
          if (remove) q.posted.erase(it);
          got = true;
          break;
        }
      }
      if (!got) {
        for (auto it = q.input.begin(); it != q.input.end(); ++it) {
          // Input goes to the window that has the focus when it is taken (the active one when none has).
          MSG m = it->msg;
          if (!m.hwnd) m.hwnd = q.focus ? q.focus : q.active;
          if (FilterMatches(m, filter, min, max)) {
            input = *it;
            *out = m;
            if (remove) q.input.erase(it);
            got = isInput = true;
            break;
          }
        }
      }
      if (!got && q.quit && RangeIncludes(min, max, WM_QUIT)) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, TickNow32(), {}};
        if (remove) q.quit = false;
        got = true;
      }
      if (!got && RangeIncludes(min, max, WM_TIMER)) {
        const uint64_t now = Now();
        Timer* best = nullptr;
        for (auto& t : q.timers) {
          if (t.due > now) continue;
          if (filter && filter != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && t.hwnd != filter) continue;
          if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && t.hwnd) continue;
          if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
        }
        if (best) {
          *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), TickNow32(), {}};
          if (remove) best->due = now + best->period;
          got = true;
        }
      }
    }
    if (!got) return false;
    if (isInput && (out->message >= WM_KEYDOWN && out->message <= WM_SYSKEYUP && out->message != WM_CHAR &&
                    out->message != WM_DEADCHAR)) {
      if (remove) UpdateKeyState(q.keys, input.vk, input.up);
      LRESULT swallow = hooks.Call(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, out->wParam,
                                   static_cast<LPARAM>(static_cast<uint32_t>(out->lParam)));
      if (swallow) {
        if (!remove) {
          std::lock_guard<std::mutex> lock(q.mutex);
          for (auto it = q.input.begin(); it != q.input.end(); ++it) {
            if (it->msg.time == input.msg.time && it->msg.message == input.msg.message &&
                it->msg.lParam == input.msg.lParam && it->msg.wParam == input.msg.wParam) {
              q.input.erase(it);
              break;
            }
          }
          UpdateKeyState(q.keys, input.vk, input.up);
        }
        continue;
      }
    }
    if (remove) {
      q.lastRetrieved = *out;
      q.lastRetrievedForeign = foreign;
    }
    q.lastMessageTime = out->time;
    hooks.Call(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(out));
    if (!unicode && (out->message == WM_CHAR || out->message == WM_SYSCHAR) && out->wParam > 0x7F) {
      char16_t c = static_cast<char16_t>(out->wParam);
      std::string a = WideToAnsi(std::u16string_view(&c, 1));
      out->wParam = a.empty() ? '?' : static_cast<unsigned char>(a.back());
    }
    return true;
  }
}

int TimerDue(ThreadQueue& q) {
  std::lock_guard<std::mutex> lock(q.mutex);
  if (q.timers.empty()) return -1;
  const uint64_t now = Now();
  uint64_t best = UINT64_MAX;
  for (auto& t : q.timers) best = std::min(best, t.due);
  return best <= now ? 0 : static_cast<int>(std::min<uint64_t>(best - now, 0x7FFFFFFF));
}

BOOL GetImpl(LPMSG msg, HWND hwnd, UINT min, UINT max, bool unicode) {
  if (!msg) return SetLastError(ERROR_INVALID_PARAMETER), -1;
  if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hwnd)) {
    return SetLastError(ERROR_INVALID_WINDOW_HANDLE), -1;
  }
  auto q = ThreadQueue::Current();
  for (;;) {
    q->ClearWake();
    if (Retrieve(*q, msg, hwnd, min, max, PM_REMOVE, unicode)) return msg->message != WM_QUIT;
    int due = RangeIncludes(min, max, WM_TIMER) ? TimerDue(*q) : -1;
    // A driven test clock does not advance while we wait: wake up regularly to look at it again.
    q->WaitWake(due < 0 ? INFINITE : static_cast<DWORD>(std::min(due, 50)));
  }
}

BOOL PeekImpl(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags, bool unicode) {
  if (!msg) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  auto q = ThreadQueue::Current();
  q->ClearWake();
  return Retrieve(*q, msg, hwnd, min, max, flags, unicode) ? TRUE : FALSE;
}

bool TimerValid(ThreadQueue& q, HWND hwnd, UINT_PTR id, TIMERPROC proc) {
  std::lock_guard<std::mutex> lock(q.mutex);
  for (auto& t : q.timers) {
    if (t.hwnd == hwnd && t.id == id && t.proc == proc) return true;
  }
  return false;
}

// Marks the calling thread as handling a message of another process while it lives.
struct ForeignScope {
  ThreadQueue& q;
  bool on;
  ForeignScope(ThreadQueue& queue, bool foreign) : q(queue), on(foreign) {
    if (on) ++q.foreignDepth;
  }
  ~ForeignScope() {
    if (on) --q.foreignDepth;
  }
  ForeignScope(const ForeignScope&) = delete;
  ForeignScope& operator=(const ForeignScope&) = delete;
};

LRESULT DispatchImpl(const MSG* msg, bool unicode) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a live timer's own procedure is called: a forged WM_TIMER cannot make us call an address.
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    if (TimerValid(*ThreadQueue::Current(), msg->hwnd, msg->wParam, proc)) {
      proc(msg->hwnd, WM_TIMER, msg->wParam, TickNow32());
    }
    return 0;
  }
  if (!msg->hwnd) return 0;
  auto w = FindLocalWindow(msg->hwnd);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  if (w->tid != CurrentTid()) return SetLastError(ERROR_WINDOW_OF_OTHER_THREAD), 0;
  ThreadQueue& q = *ThreadQueue::Current();
  const MSG& last = q.lastRetrieved;
  ForeignScope scope(q, q.lastRetrievedForeign && last.hwnd == msg->hwnd && last.message == msg->message &&
                            last.lParam == msg->lParam && last.time == msg->time);
  return CallProc(w->proc, w->unicode, msg->hwnd, msg->message, msg->wParam, msg->lParam, unicode);
}

DWORD QueueStatus(ThreadQueue& q) {
  DWORD status = 0;
  std::lock_guard<std::mutex> lock(q.mutex);
  if (!q.posted.empty() || q.quit) status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (!q.sent.empty()) status |= QS_SENDMESSAGE;
  if (!q.input.empty()) status |= QS_KEY;
  const uint64_t now = Now();
  for (auto& t : q.timers) {
    if (t.due <= now) status |= QS_TIMER;
  }
  return status;
}

}  // namespace

namespace zelora::win::user {

void EnsureReachable() {
  static std::once_flag once;
  std::call_once(once, [] {
    UserStation::The().RegisterProcess();
    Messenger::The().Start();
  });
}

LRESULT DeliverSent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, bool sentByThisThread) {
  auto w = FindLocalWindow(hwnd);
  if (!w) return 0;
  HookTable& hooks = HookTable::The();
  if (hooks.HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{lParam, wParam, msg, hwnd};
    hooks.Call(WH_CALLWNDPROC, HC_ACTION, sentByThisThread ? 1 : 0, reinterpret_cast<LPARAM>(&cwp));
  }
  return CallProc(w->proc, w->unicode, hwnd, msg, wParam, lParam, unicode);
}

void HandleSentItem(SentItem& item) {
  auto q = ThreadQueue::Current();
  if (item.kind == SentItem::WinEvent) {
    HookTable::The().DeliverWinEvent(item);
    return;
  }
  if (item.kind == SentItem::Call) {
    if (item.call) item.call();
    if (item.complete) item.complete(1, 0, {});
    return;
  }
  if (!FindLocalWindow(item.hwnd)) {
    if (item.complete) item.complete(2, 0, {});
    return;
  }
  ++q->inSend;
  LRESULT result = 0;
  std::vector<uint8_t> reply;
  ForeignScope scope(*q, item.remote);
  if (item.remote) {
    // The sender's addresses never reach the procedure: marshalled data lives here, in this process.
    auto target = FindLocalWindow(item.hwnd);
    switch (CrossProcessForm(item.msg, target && target->cls ? std::u16string_view(target->cls->name) : u"")) {
      case CrossForm::CopyData: {
        uint64_t data = 0;
        if (item.payload.size() >= sizeof data) std::memcpy(&data, item.payload.data(), sizeof data);
        COPYDATASTRUCT cds{static_cast<ULONG_PTR>(data),
                           static_cast<DWORD>(item.payload.size() >= sizeof data ? item.payload.size() - sizeof data : 0),
                           item.payload.size() > sizeof data ? item.payload.data() + sizeof data : nullptr};
        result = DeliverSent(item.hwnd, item.msg, item.wParam, reinterpret_cast<LPARAM>(&cds), true, false);
        break;
      }
      case CrossForm::TextIn: {
        std::u16string text(reinterpret_cast<const char16_t*>(item.payload.data()), item.payload.size() / 2);
        const WPARAM wParam = item.msg == WM_SETTEXT ? 0 : item.wParam;
        result = DeliverSent(item.hwnd, item.msg, wParam, reinterpret_cast<LPARAM>(text.c_str()), true, false);
        break;
      }
      case CrossForm::NullOnly:
        result = DeliverSent(item.hwnd, item.msg, item.wParam, 0, true, false);
        break;
      case CrossForm::SelectionOut: {
        DWORD pair[2] = {0, 0};
        result = DeliverSent(item.hwnd, item.msg, item.wParam ? reinterpret_cast<WPARAM>(&pair[0]) : 0,
                             item.lParam ? reinterpret_cast<LPARAM>(&pair[1]) : 0, true, false);
        reply.resize(sizeof pair);
        std::memcpy(reply.data(), pair, sizeof pair);
        break;
      }
      case CrossForm::ItemTextOut:
      case CrossForm::ItemTextLength: {
        // Both are answered with the item's text, so that the sender can count it in its own encoding.
        const bool list = item.msg == LB_GETTEXT || item.msg == LB_GETTEXTLEN;
        LRESULT length = DeliverSent(item.hwnd, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, item.wParam, 0, true, false);
        if (length < 0) {
          result = length;
          break;
        }
        length = std::min<LRESULT>(length, static_cast<LRESULT>(kMaxTextTransfer));
        std::u16string buf(static_cast<size_t>(length) + 1, u'\0');
        LRESULT n = DeliverSent(item.hwnd, list ? LB_GETTEXT : CB_GETLBTEXT, item.wParam,
                                reinterpret_cast<LPARAM>(buf.data()), true, false);
        if (n < 0) {
          result = n;
          break;
        }
        n = std::min(n, length);
        reply.resize(static_cast<size_t>(n) * 2);
        std::memcpy(reply.data(), buf.data(), reply.size());
        result = n;
        break;
      }
      case CrossForm::RectInOut: {
        RECT r{};
        if (item.payload.size() >= sizeof r) std::memcpy(&r, item.payload.data(), sizeof r);
        result = DeliverSent(item.hwnd, item.msg, item.wParam, reinterpret_cast<LPARAM>(&r), true, false);
        reply.resize(sizeof r);
        std::memcpy(reply.data(), &r, sizeof r);
        break;
      }
      case CrossForm::Refused:  // never queued: the messenger answers these with a failure
        break;
      case CrossForm::TextOut: {
        std::u16string buf(std::min<WPARAM>(item.wParam, kMaxTextTransfer) + 1, u'\0');
        LRESULT n = DeliverSent(item.hwnd, item.msg, buf.size() - 1, reinterpret_cast<LPARAM>(buf.data()), true, false);
        n = std::clamp<LRESULT>(n, 0, static_cast<LRESULT>(buf.size() - 1));
        reply.resize(static_cast<size_t>(n) * 2);
        std::memcpy(reply.data(), buf.data(), reply.size());
        result = n;
        break;
      }
      case CrossForm::Integers:
        result = DeliverSent(item.hwnd, item.msg, item.wParam, item.lParam, item.unicode, false);
    }
  } else {
    result = DeliverSent(item.hwnd, item.msg, item.wParam, item.lParam, item.unicode, item.fromThisThread);
  }
  --q->inSend;
  if (item.complete) item.complete(1, result, std::move(reply));
}

bool HandlePendingSent(ThreadQueue& q) {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentItem> item;
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      if (q.sent.empty()) return any;
      item = std::move(q.sent.front());
      q.sent.pop_front();
    }
    HandleSentItem(*item);
    any = true;
  }
}

namespace {

// A message for a window of another thread of this process.
std::shared_ptr<SentItem> MessageItem(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  auto item = std::make_shared<SentItem>();
  item->hwnd = hwnd;
  item->msg = msg;
  item->wParam = wParam;
  item->lParam = lParam;
  item->unicode = unicode;
  return item;
}

// The slot in which the calling thread waits for the outcome of `item` (filled by the item's completion).
std::shared_ptr<ReplySlot> ReplyTo(SentItem& item) {
  auto slot = std::make_shared<ReplySlot>();
  slot->waiter = ThreadQueue::Current();
  item.complete = [slot](int status, LRESULT r, std::vector<uint8_t>&& p) { slot->Complete(status, r, std::move(p)); };
  return slot;
}

}  // namespace

bool RunOnOwner(const std::shared_ptr<Window>& w, const std::function<void()>& fn) {
  if (w->tid == CurrentTid()) {
    fn();
    return true;
  }
  auto target = w->queue.lock();
  if (!target) return false;
  auto item = std::make_shared<SentItem>();
  item->kind = SentItem::Call;
  item->call = fn;
  auto slot = ReplyTo(*item);
  if (!target->PushSent(item)) return false;
  return WaitReply(*slot, INFINITE, SMTO_NORMAL) && slot->state.load() == 1;
}

bool SendImpl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, UINT flags, DWORD timeoutMs,
              LRESULT* result) {
  *result = 0;
  if (hwnd == HWND_BROADCAST) {
    DWORD each = timeoutMs == INFINITE ? kCrossProcessSendLimitMs : timeoutMs;
    for (auto& w : UserStation::The().Windows(true, false)) {
      LRESULT ignored;
      SendImpl(w.hwnd, msg, wParam, lParam, unicode, flags, each, &ignored);
    }
    return true;
  }
  if (auto w = FindLocalWindow(hwnd)) {
    if (w->tid == CurrentTid()) {
      *result = DeliverSent(hwnd, msg, wParam, lParam, unicode, true);
      return true;
    }
    auto target = w->queue.lock();
    if (!target) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
    if ((flags & SMTO_ABORTIFHUNG) && Now() - target->lastPump.load() > kHungAfterMs) {
      return SetLastError(ERROR_TIMEOUT), false;
    }
    auto item = MessageItem(hwnd, msg, wParam, lParam, unicode);
    auto slot = ReplyTo(*item);
    if (!target->PushSent(item)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
    if (!WaitReply(*slot, timeoutMs, flags)) {
      // The receiver may still handle it later; its answer then goes nowhere.
      return SetLastError(ERROR_TIMEOUT), false;
    }
    if (slot->state.load() != 1) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
    *result = slot->result;
    return true;
  }
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
  return SendRemote(info, msg, wParam, lParam, unicode, flags, timeoutMs, result);
}

int QueueWakeFd() { return ThreadQueue::Current()->WakeFd(); }

int NextTimerDueMs() { return TimerDue(*ThreadQueue::Current()); }

namespace {
std::atomic<PreTranslateHook> gPreTranslate{nullptr};
}  // namespace

void SetPreTranslateHook(PreTranslateHook hook) { gPreTranslate.store(hook); }

bool MessageFromOtherProcess() { return ThreadQueue::Current()->foreignDepth > 0; }

bool ProcessPendingMessages(int budget, int* exitCode) {
  auto q = ThreadQueue::Current();
  q->ClearWake();
  for (int i = 0; i < budget; ++i) {
    MSG msg;
    if (!Retrieve(*q, &msg, nullptr, 0, 0, PM_REMOVE, false)) return true;
    if (msg.message == WM_QUIT) {
      if (exitCode) *exitCode = static_cast<int>(msg.wParam);
      return false;
    }
    if (PreTranslateHook hook = gPreTranslate.load()) {
      // The filter may run a nested loop; what it handles from another process is still marked as such.
      const bool foreign = q->lastRetrievedForeign;
      ForeignScope scope(*q, foreign);
      if (hook(&msg)) continue;
    }
    TranslateMessage(&msg);
    DispatchImpl(&msg, false);
  }
  q->Wake();  // more may be waiting: come back after the event loop's other work
  return true;
}

void RemoveTimersOfWindow(HWND hwnd) {
  for (auto& q : ThreadQueue::All()) {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                    q->timers.end());
  }
}

}  // namespace zelora::win::user

// ---------------------------------------------------------------------------------------------------------

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return PostImpl(hwnd, msg, wParam, lParam); }
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return PostImpl(hwnd, msg, wParam, lParam); }

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostToThread(static_cast<pid_t>(threadId), msg, wParam, lParam);
}
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostToThread(static_cast<pid_t>(threadId), msg, wParam, lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r;
  return SendImpl(hwnd, msg, wParam, lParam, false, SMTO_NORMAL, INFINITE, &r) ? r : 0;
}
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r;
  return SendImpl(hwnd, msg, wParam, lParam, true, SMTO_NORMAL, INFINITE, &r) ? r : 0;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            PDWORD_PTR result) {
  LRESULT r;
  bool ok = SendImpl(hwnd, msg, wParam, lParam, false, flags, timeoutMs, &r);
  if (result) *result = ok ? static_cast<DWORD_PTR>(r) : 0;
  return ok ? TRUE : FALSE;
}
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            PDWORD_PTR result) {
  LRESULT r;
  bool ok = SendImpl(hwnd, msg, wParam, lParam, true, flags, timeoutMs, &r);
  if (result) *result = ok ? static_cast<DWORD_PTR>(r) : 0;
  return ok ? TRUE : FALSE;
}

namespace {
BOOL NotifyImpl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  auto w = FindLocalWindow(hwnd);
  if (w && w->tid == CurrentTid()) {
    DeliverSent(hwnd, msg, wParam, lParam, unicode, true);
    return TRUE;
  }
  if (w) {
    auto target = w->queue.lock();
    if (!target) return FALSE;
    return target->PushSent(MessageItem(hwnd, msg, wParam, lParam, unicode));
  }
  // Another process: a post keeps the order and never waits.
  return PostImpl(hwnd, msg, wParam, lParam);
}
}  // namespace

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return NotifyImpl(hwnd, msg, wParam, lParam, false);
}
BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return NotifyImpl(hwnd, msg, wParam, lParam, true);
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  return GetImpl(msg, hwnd, filterMin, filterMax, false);
}
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  return GetImpl(msg, hwnd, filterMin, filterMax, true);
}
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  return PeekImpl(msg, hwnd, filterMin, filterMax, removeFlags, false);
}
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  return PeekImpl(msg, hwnd, filterMin, filterMax, removeFlags, true);
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  auto q = ThreadQueue::Current();
  char16_t chars[4];
  int n;
  if (msg->wParam == VK_PACKET || ((static_cast<uint64_t>(msg->lParam) >> 48) & 1)) {
    // The character rides with the key (injected Unicode input, or the toolkit's own text for the key).
    chars[0] = static_cast<char16_t>((static_cast<uint64_t>(msg->lParam) >> 32) & 0xFFFF);
    n = chars[0] ? 1 : 0;
  } else {
    n = KeyToChars(static_cast<UINT>(msg->wParam), q->keys, chars, 4);
  }
  const UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The characters come next, before anything else that is queued.
  for (int i = n - 1; i >= 0; --i) {
    q->PushPosted(MSG{msg->hwnd, charMsg, chars[i], static_cast<LPARAM>(static_cast<uint32_t>(msg->lParam)),
                      msg->time, msg->pt},
                  true);
  }
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) { return DispatchImpl(msg, false); }
LRESULT DispatchMessageW(const MSG* msg) { return DispatchImpl(msg, true); }

void PostQuitMessage(int exitCode) { ThreadQueue::Current()->PostQuit(exitCode); }

BOOL WaitMessage() {
  auto q = ThreadQueue::Current();
  for (;;) {
    q->ClearWake();
    HandlePendingSent(*q);
    if (QueueStatus(*q) & (QS_POSTMESSAGE | QS_KEY | QS_TIMER)) return TRUE;
    int due = TimerDue(*q);
    q->WaitWake(due < 0 ? INFINITE : static_cast<DWORD>(std::min(due, 50)));
  }
}

DWORD GetQueueStatus(UINT flags) {
  DWORD s = QueueStatus(*ThreadQueue::Current()) & flags;
  return MAKELONG(s, s);
}

BOOL InSendMessage() { return ThreadQueue::Current()->inSend > 0; }

LONG GetMessageTime() { return static_cast<LONG>(ThreadQueue::Current()->lastMessageTime); }

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD wakeMask, DWORD flags) {
  if (count > 64 || (count && !handles)) return SetLastError(ERROR_INVALID_PARAMETER), WAIT_FAILED;
  std::vector<std::shared_ptr<KernelObject>> objects;
  bool stationWide = false;
  DWORD poll = 50;  // the queue's own descriptor wakes us for messages; this only bounds the sleep
  for (DWORD i = 0; i < count; ++i) {
    auto o = LookupHandle(handles[i]);
    if (!o) return WAIT_FAILED;
    stationWide = stationWide || o->StationWide();
    poll = std::min(poll, o->PollMs());
    objects.push_back(std::move(o));
  }
  stationWide = stationWide && StationSignalsAvailable();
  const bool waitAll = (flags & MWMO_WAITALL) != 0;
  auto q = ThreadQueue::Current();
  const uint64_t start = Now();
  // Objects of other processes signal the station epoch; in-process ones (and the queue) bump it too while
  // this scope lives.
  std::unique_ptr<StationWaitScope> scope;
  if (stationWide) scope = std::make_unique<StationWaitScope>();
  // From here on, work queued for this thread also bumps the epoch the wait sleeps on.
  struct EpochWaiter {
    ThreadQueue& q;
    bool on;
    ~EpochWaiter() {
      if (on) q.epochWaiter.store(false);
    }
  } waiter{*q, count > 0};
  if (waiter.on) q->epochWaiter.store(true);
  for (;;) {
    const uint32_t seen = stationWide ? StationSignalEpoch() : SignalEpoch();
    q->ClearWake();
    // Messages: whatever the queue holds now counts (it never misses one that arrived earlier).
    const bool input = (QueueStatus(*q) & wakeMask) != 0;
    if (!waitAll) {
      for (DWORD i = 0; i < count; ++i) {
        DWORD r = objects[i]->TryAcquire();
        if (r == WAIT_FAILED) return WAIT_FAILED;
        if (r == WAIT_OBJECT_0) return WAIT_OBJECT_0 + i;
        if (r == WAIT_ABANDONED) return WAIT_ABANDONED_0 + i;
      }
      if (input) return WAIT_OBJECT_0 + count;
    } else if (input) {
      // All objects and input: every object is taken, or none (what was taken is handed back).
      std::vector<std::pair<DWORD, DWORD>> taken;
      bool all = true;
      for (DWORD i = 0; i < count && all; ++i) {
        DWORD r = objects[i]->TryAcquire();
        if (r == WAIT_FAILED) all = false;
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
          taken.push_back({i, r});
        } else {
          all = false;
        }
      }
      if (all) return WAIT_OBJECT_0 + count;
      for (auto& [i, how] : taken) objects[i]->Unacquire(how);
    }
    DWORD slice = count ? poll : 50;
    if (ms != INFINITE) {
      uint64_t elapsed = Now() - start;
      if (elapsed >= ms) return WAIT_TIMEOUT;
      slice = static_cast<DWORD>(std::min<uint64_t>(slice, ms - elapsed));
    }
    if (wakeMask & QS_TIMER) {
      int due = TimerDue(*q);
      if (due >= 0) slice = std::min<DWORD>(slice, static_cast<DWORD>(due));
    }
    if (count) {
      if (stationWide) {
        WaitForStationSignalChange(seen, slice);
      } else {
        WaitForSignalChange(seen, slice);
      }
    } else {
      q->WaitWake(slice);
    }
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wakeMask) {
  return MsgWaitForMultipleObjectsEx(count, handles, ms, wakeMask, waitAll ? MWMO_WAITALL : 0);
}

namespace {
UINT RegisterImpl(std::u16string name) {
  if (name.empty()) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  static std::mutex mutex;
  static auto* cache = new std::unordered_map<std::u16string, UINT>;
  std::u16string key = Fold(name);
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache->find(key);
    if (it != cache->end()) return it->second;
  }
  UINT id = UserStation::The().RegisterMessage(name);
  if (!id) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), 0;
  std::lock_guard<std::mutex> lock(mutex);
  (*cache)[key] = id;
  return id;
}
}  // namespace

UINT RegisterWindowMessageA(LPCSTR name) { return RegisterImpl(FromAnsi(name)); }
UINT RegisterWindowMessageW(LPCWSTR name) { return RegisterImpl(FromWide(name)); }

// ---------------------------------------------------------------------------------------------------------
// Timers.

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  std::shared_ptr<ThreadQueue> q;
  if (hwnd) {
    auto w = FindLocalWindow(hwnd);
    if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
    if (w->tid != CurrentTid()) return SetLastError(ERROR_ACCESS_DENIED), 0;
    q = w->queue.lock();
    if (!q) return 0;
  } else {
    q = ThreadQueue::Current();
  }
  elapseMs = std::clamp<UINT>(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  const uint64_t due = Now() + elapseMs;
  std::lock_guard<std::mutex> lock(q->mutex);
  for (auto& t : q->timers) {
    if (t.hwnd == hwnd && t.id == id && (hwnd || id)) {
      t.period = elapseMs;
      t.due = due;
      t.proc = proc;
      t.order = ++q->timerOrder;
      return hwnd ? (id ? id : 1) : id;
    }
  }
  Timer t;
  t.hwnd = hwnd;
  t.period = elapseMs;
  t.due = due;
  t.proc = proc;
  t.order = ++q->timerOrder;
  if (hwnd) {
    t.id = id;
  } else {
    t.id = ++q->nextThreadTimerId;
  }
  q->timers.push_back(t);
  q->Wake();
  return hwnd ? (id ? id : 1) : t.id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<ThreadQueue> q;
  if (hwnd) {
    auto w = FindLocalWindow(hwnd);
    if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    q = w->queue.lock();
  } else {
    q = ThreadQueue::Current();
  }
  if (!q) return FALSE;
  std::lock_guard<std::mutex> lock(q->mutex);
  for (auto it = q->timers.begin(); it != q->timers.end(); ++it) {
    if (it->hwnd == hwnd && it->id == id) {
      q->timers.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
