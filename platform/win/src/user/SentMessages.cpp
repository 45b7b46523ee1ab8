// Sent messages: delivery on the owning thread, sends to other threads and processes, and notifications.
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

namespace {

constexpr size_t kMaxTextTransfer = 1 << 20;  // characters of WM_GETTEXT/WM_SETTEXT across processes
constexpr uint64_t kHungAfterMs = 5000;       // SMTO_ABORTIFHUNG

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
    case CrossForm::kCopyData: {
      auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!cds || (cds->cbData && !cds->lpData)) return SetLastError(ERROR_INVALID_PARAMETER), false;
      uint64_t data = cds->dwData;
      payload.resize(sizeof data + cds->cbData);
      std::memcpy(payload.data(), &data, sizeof data);
      if (cds->cbData) std::memcpy(payload.data() + sizeof data, cds->lpData, cds->cbData);
      m.lParam = 0;
      break;
    }
    case CrossForm::kTextIn: {
      std::u16string text = unicode ? FromWide(reinterpret_cast<const char16_t*>(lParam))
                                    : FromAnsi(reinterpret_cast<const char*>(lParam));
      if (text.size() > kMaxTextTransfer) text.resize(kMaxTextTransfer);
      payload.resize(text.size() * 2);
      std::memcpy(payload.data(), text.data(), payload.size());
      m.lParam = 0;
      break;
    }
    case CrossForm::kTextOut:
      if (!lParam || wParam == 0) {
        *result = 0;
        return true;
      }
      m.wParam = std::min<WPARAM>(wParam, kMaxTextTransfer);
      m.lParam = 0;
      break;
    case CrossForm::kNullOnly:
      if (lParam) return SetLastError(ERROR_MESSAGE_SYNC_ONLY), false;
      break;
    case CrossForm::kSelectionOut:  // only whether each DWORD is asked for crosses
      m.wParam = wParam != 0;
      m.lParam = lParam != 0;
      break;
    case CrossForm::kItemTextOut:
    case CrossForm::kItemTextLength:
      m.lParam = 0;
      break;
    case CrossForm::kRectInOut:
      if (!lParam) return SetLastError(ERROR_INVALID_PARAMETER), false;
      payload.resize(sizeof(RECT));
      std::memcpy(payload.data(), reinterpret_cast<const RECT*>(lParam), sizeof(RECT));
      m.lParam = 0;
      break;
    case CrossForm::kRefused:
      return SetLastError(ERROR_MESSAGE_SYNC_ONLY), false;
    case CrossForm::kIntegers:
      break;
  }
  if (payload.size() + sizeof(WireMessage) > kMaxFrameBytes) return SetLastError(ERROR_INVALID_PARAMETER), false;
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
    case CrossForm::kTextOut: {
      int size = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF));
      *result = unicode ? CopyOut(text, reinterpret_cast<LPWSTR>(lParam), size)
                        : CopyOut(text, reinterpret_cast<LPSTR>(lParam), size);
      break;
    }
    case CrossForm::kSelectionOut: {
      DWORD pair[2] = {0, 0};
      if (back.size() >= sizeof pair) std::memcpy(pair, back.data(), sizeof pair);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = pair[0];
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = pair[1];
      break;
    }
    case CrossForm::kItemTextOut:
    case CrossForm::kItemTextLength: {
      if (*result < 0) break;  // LB_ERR / CB_ERR
      // Lengths and text in the sender's encoding, so that a buffer sized by the one fits the other.
      const std::string ansi = unicode ? std::string() : WideToAnsi(text);
      *result = static_cast<LRESULT>(unicode ? text.size() : ansi.size());
      if (form == CrossForm::kItemTextLength || !lParam) break;
      if (unicode) {
        std::memcpy(reinterpret_cast<char16_t*>(lParam), text.data(), text.size() * sizeof(char16_t));
        reinterpret_cast<char16_t*>(lParam)[text.size()] = 0;
      } else {
        std::memcpy(reinterpret_cast<char*>(lParam), ansi.data(), ansi.size());
        reinterpret_cast<char*>(lParam)[ansi.size()] = 0;
      }
      break;
    }
    case CrossForm::kRectInOut:
      if (back.size() >= sizeof(RECT)) std::memcpy(reinterpret_cast<RECT*>(lParam), back.data(), sizeof(RECT));
      break;
    default:
      break;
  }
  return true;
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

LRESULT DeliverSent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, Sender sender) {
  auto w = FindLocalWindow(hwnd);
  if (!w) return 0;
  HookTable& hooks = HookTable::The();
  if (hooks.HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{lParam, wParam, msg, hwnd};
    hooks.Call(WH_CALLWNDPROC, HC_ACTION, sender == Sender::kThisThread ? 1 : 0, reinterpret_cast<LPARAM>(&cwp));
  }
  return CallProc(w->proc, w->unicode, hwnd, msg, wParam, lParam, unicode);
}

void HandleSentItem(SentItem& item) {
  auto q = ThreadQueue::Current();
  if (item.kind == SentItem::kWinEvent) {
    HookTable::The().DeliverWinEvent(item);
    return;
  }
  if (item.kind == SentItem::kCall) {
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
  ForeignScope scope(*q, item.remote, item.senderPid);
  if (item.remote) {
    // The sender's addresses never reach the procedure: marshalled data lives here, in this process.
    auto target = FindLocalWindow(item.hwnd);
    switch (CrossProcessForm(item.msg, target && target->cls ? std::u16string_view(target->cls->name) : u"")) {
      case CrossForm::kCopyData: {
        uint64_t data = 0;
        if (item.payload.size() >= sizeof data) std::memcpy(&data, item.payload.data(), sizeof data);
        COPYDATASTRUCT cds{static_cast<ULONG_PTR>(data),
                           static_cast<DWORD>(item.payload.size() >= sizeof data ? item.payload.size() - sizeof data : 0),
                           item.payload.size() > sizeof data ? item.payload.data() + sizeof data : nullptr};
        result = DeliverSent(item.hwnd, item.msg, item.wParam, reinterpret_cast<LPARAM>(&cds), true, Sender::kOther);
        break;
      }
      case CrossForm::kTextIn: {
        std::u16string text(reinterpret_cast<const char16_t*>(item.payload.data()), item.payload.size() / 2);
        const WPARAM wParam = item.msg == WM_SETTEXT ? 0 : item.wParam;
        result = DeliverSent(item.hwnd, item.msg, wParam, reinterpret_cast<LPARAM>(text.c_str()), true, Sender::kOther);
        break;
      }
      case CrossForm::kNullOnly:
        result = DeliverSent(item.hwnd, item.msg, item.wParam, 0, true, Sender::kOther);
        break;
      case CrossForm::kSelectionOut: {
        DWORD pair[2] = {0, 0};
        result = DeliverSent(item.hwnd, item.msg, item.wParam ? reinterpret_cast<WPARAM>(&pair[0]) : 0,
                             item.lParam ? reinterpret_cast<LPARAM>(&pair[1]) : 0, true, Sender::kOther);
        reply.resize(sizeof pair);
        std::memcpy(reply.data(), pair, sizeof pair);
        break;
      }
      case CrossForm::kItemTextOut:
      case CrossForm::kItemTextLength: {
        // Both are answered with the item's text, so that the sender can count it in its own encoding.
        const bool list = item.msg == LB_GETTEXT || item.msg == LB_GETTEXTLEN;
        LRESULT length = DeliverSent(item.hwnd, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, item.wParam, 0, true, Sender::kOther);
        if (length < 0) {
          result = length;
          break;
        }
        length = std::min<LRESULT>(length, static_cast<LRESULT>(kMaxTextTransfer));
        std::u16string buf(static_cast<size_t>(length) + 1, u'\0');
        LRESULT n = DeliverSent(item.hwnd, list ? LB_GETTEXT : CB_GETLBTEXT, item.wParam,
                                reinterpret_cast<LPARAM>(buf.data()), true, Sender::kOther);
        if (n < 0) {
          result = n;
          break;
        }
        n = std::min(n, length);
        reply.resize(static_cast<size_t>(n) * 2);
        if (!reply.empty()) std::memcpy(reply.data(), buf.data(), reply.size());
        result = n;
        break;
      }
      case CrossForm::kRectInOut: {
        RECT r{};
        if (item.payload.size() >= sizeof r) std::memcpy(&r, item.payload.data(), sizeof r);
        result = DeliverSent(item.hwnd, item.msg, item.wParam, reinterpret_cast<LPARAM>(&r), true, Sender::kOther);
        reply.resize(sizeof r);
        std::memcpy(reply.data(), &r, sizeof r);
        break;
      }
      case CrossForm::kRefused:  // never queued: the messenger answers these with a failure
        break;
      case CrossForm::kTextOut: {
        if (item.msg == WM_GETTEXT && target && IsPasswordEdit(*target)) break;  // a password never leaves
        std::u16string buf(std::min<WPARAM>(item.wParam, kMaxTextTransfer) + 1, u'\0');
        LRESULT n = DeliverSent(item.hwnd, item.msg, buf.size() - 1, reinterpret_cast<LPARAM>(buf.data()), true,
                                Sender::kOther);
        n = std::clamp<LRESULT>(n, 0, static_cast<LRESULT>(buf.size() - 1));
        reply.resize(static_cast<size_t>(n) * 2);
        if (!reply.empty()) std::memcpy(reply.data(), buf.data(), reply.size());
        result = n;
        break;
      }
      case CrossForm::kIntegers:
        result = DeliverSent(item.hwnd, item.msg, item.wParam, item.lParam, item.unicode, Sender::kOther);
    }
  } else {
    result = DeliverSent(item.hwnd, item.msg, item.wParam, item.lParam, item.unicode,
                         item.fromThisThread ? Sender::kThisThread : Sender::kOther);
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
  item->kind = SentItem::kCall;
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
    for (auto& w : UserStation::The().Windows(WindowLevel::kTopLevel, WindowKind::kOrdinary)) {
      LRESULT ignored;
      SendImpl(w.hwnd, msg, wParam, lParam, unicode, flags, each, &ignored);
    }
    return true;
  }
  if (auto w = FindLocalWindow(hwnd)) {
    if (w->tid == CurrentTid()) {
      *result = DeliverSent(hwnd, msg, wParam, lParam, unicode, Sender::kThisThread);
      return true;
    }
    auto target = w->queue.lock();
    if (!target) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
    if ((flags & SMTO_ABORTIFHUNG) && target->LeftSentWaiting(kHungAfterMs)) {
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

}  // namespace zelora::win::user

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
    DeliverSent(hwnd, msg, wParam, lParam, unicode, Sender::kThisThread);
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
