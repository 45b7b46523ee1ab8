#include "Hook.h"

#include <new>

#include "DllInstance.h"
#include "SharedSection.h"
#include "Speech.h"
#include "TovException.h"
#include "ZELRegistry.h"
#include "win/keys.h"
#include "win/peers.h"
#include "win/process.h"
#include "win/user.h"
#include "zelora/log.h"

namespace {

// The hooks this process set (the reading program's); 0 when not set.
HWINEVENTHOOK g_winEventHook = nullptr;
HHOOK g_keyboardHook = nullptr;
HHOOK g_getMessageHook = nullptr;
HHOOK g_callWndHook = nullptr;
std::mutex g_installLock;

// The message the call-window-procedure hook reported last on this thread, so that the same message found
// in the queue afterwards is not reported twice.
struct LastMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
thread_local LastMessage t_lastMessage;

bool ReadingActive() {
  TovSharedRecord* record = CSharedSection::The().Record();
  return record && __atomic_load_n(&record->bReadingActive, __ATOMIC_RELAXED) != 0;
}

void ReportInstallFailure(const char* what) {
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true)) zelora::log::Writef("tovhook: the %s hook cannot be set; no hooks are set", what);
}

void RemoveHooks() {
  if (g_keyboardHook) UnhookWindowsHookEx(g_keyboardHook);
  if (g_getMessageHook) UnhookWindowsHookEx(g_getMessageHook);
  if (g_callWndHook) UnhookWindowsHookEx(g_callWndHook);
  g_keyboardHook = g_getMessageHook = g_callWndHook = nullptr;
}

}  // namespace

CHook& CHook::The() {
  static CHook hook;
  return hook;
}

CHook::~CHook() = default;

BOOL CHook::InstallHook(HWND, UINT install, UINT, UINT) {
  try {
    std::lock_guard<std::mutex> guard(g_installLock);
    HINSTANCE module = CDllInstance::The().GetInstance();
    if (!install) {
      BOOL result = g_winEventHook ? UnhookWinEvent(g_winEventHook) : FALSE;
      g_winEventHook = nullptr;
      RemoveHooks();
      return result;
    }
    if (g_winEventHook) {  // installed already: set afresh
      UnhookWinEvent(g_winEventHook);
      g_winEventHook = nullptr;
      RemoveHooks();
    }
    if (TovHookSection* section = CSharedSection::The().Get()) {
      std::u16string folder = CDllInstance::The().GetDirectory().str();
      if (folder.size() >= TovHookSection::kReaderDirChars) folder.resize(TovHookSection::kReaderDirChars - 1);
      std::char_traits<char16_t>::copy(section->szReaderDir, folder.c_str(), folder.size() + 1);
    }
    g_winEventHook = SetWinEventHook(EVENT_MIN, EVENT_MAX, module, &CHook::WinEventProc, 0, 0, WINEVENT_INCONTEXT);
    const char* failed = g_winEventHook ? nullptr : "WinEvent";
    if (!failed && !IsDebugSwitchSet(u"DebugNoWinMsgHook")) {
      g_getMessageHook = SetWindowsHookExW(WH_GETMESSAGE, &CHook::GetMessageProc, module, 0);
      if (!g_getMessageHook) failed = "get-message";
      if (!failed) {
        g_callWndHook = SetWindowsHookExW(WH_CALLWNDPROC, &CHook::CallWndProc, module, 0);
        if (!g_callWndHook) failed = "call-window-procedure";
      }
    }
    if (!failed && !IsDebugSwitchSet(u"DebugNoKeyboardHook")) {
      g_keyboardHook = SetWindowsHookExW(WH_KEYBOARD, &CHook::KeyboardProc, module, 0);
      if (!g_keyboardHook) failed = "keyboard";
    }
    if (failed) {
      if (g_winEventHook) UnhookWinEvent(g_winEventHook);
      g_winEventHook = nullptr;
      RemoveHooks();
      ReportInstallFailure(failed);
      return FALSE;
    }
    return TRUE;
  } catch (...) {
    ReportInstallFailure("process's");
    return FALSE;
  }
}

bool CHook::IsReadingActive() { return CDllInstance::The().GetMutex() && ReadingActive(); }

bool CHook::IsActive() { return IsStarted() && !IsFaulted() && IsReadingActive(); }

void CHook::WriteQueueLength(std::size_t length) {
  int slot = CDllInstance::The().GetSlot();
  TovSharedRecord* record = CSharedSection::The().Record();
  if (!record || slot < 1 || slot >= TovSharedRecord::kSlots) return;
  __atomic_store_n(&record->nQueueSlot[slot], static_cast<std::int32_t>(length), __ATOMIC_RELAXED);
}

int CHook::QueueLength() {
  std::lock_guard<std::mutex> guard(queueLock_);
  return static_cast<int>(queue_.size());
}

void CHook::DropQueue() {
  std::lock_guard<std::mutex> guard(queueLock_);
  while (!queue_.empty()) {
    queue_.pop_back();
    WriteQueueLength(queue_.size());
  }
}

void CHook::ProcessEventQueue(std::unique_ptr<CEvent> event) {
  if (!event) return;
  {
    std::lock_guard<std::mutex> guard(queueLock_);
    bool wasEmpty = queue_.empty();
    queue_.push_back(std::move(event));
    WriteQueueLength(queue_.size());
    if (!wasEmpty) return;  // the call processing the queue takes it
  }
  // This call processes the queue: it alone removes events from its front.
  try {
    for (;;) {
      if (!IsActive()) {
        DropQueue();
        RemoveAllObservers();
        return;
      }
      CEvent* front;
      {
        std::lock_guard<std::mutex> guard(queueLock_);
        front = queue_.front().get();
      }
      front->Process();
      std::lock_guard<std::mutex> guard(queueLock_);
      queue_.pop_front();
      WriteQueueLength(queue_.size());
      if (queue_.empty()) return;
    }
  } catch (const std::bad_alloc&) {
    DropQueue();
    Fault("out of memory while processing an event");
  } catch (...) {
    DropQueue();
    Fault("an unexpected error while processing an event");
  }
}

void CHook::Stop() {
  SetStarted(/*started=*/false);
  try {
    if (QueueLength() == 0) RemoveAllObservers();
  } catch (...) {
  }
}

void CHook::Fault(const char* what) {
  SetStarted(/*started=*/false);
  if (faulted_.exchange(true)) return;
  int slot = CDllInstance::The().GetSlot();
  if (TovSharedRecord* record = CSharedSection::The().Record(); record && slot >= 1 && slot < TovSharedRecord::kSlots)
    __atomic_store_n(&record->bStartedSlot[slot], std::uint8_t{0}, __ATOMIC_RELAXED);
  zelora::log::Writef("tovhook: %s; the hooks stay silent in this process (%u)", what ? what : "a fault",
                      static_cast<unsigned>(GetCurrentProcessId()));
}

bool CHook::IsFilteredMessage(UINT message) {
  switch (message) {
    case WM_ACTIVATE:
    case WM_SETTEXT:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_COMMAND:
    case WM_TIMER:
    case WM_IME_NOTIFY:
    case WM_IME_SELECT:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_USER + 5:
    case WM_USER + 7:
    case WM_USER + 8:
      return true;
    default:
      return message != 0 && message == TovMessages::The().nWmRequest;
  }
}

bool CHook::IsFilteredWinEvent(DWORD event) {
  switch (event) {
    case EVENT_SYSTEM_FOREGROUND:
    case EVENT_SYSTEM_MENUSTART:
    case EVENT_SYSTEM_MENUEND:
    case EVENT_SYSTEM_MENUPOPUPSTART:
    case EVENT_SYSTEM_MENUPOPUPEND:
    case EVENT_SYSTEM_CAPTURESTART:
    case EVENT_SYSTEM_CAPTUREEND:
    case EVENT_SYSTEM_DIALOGSTART:
    case EVENT_SYSTEM_DIALOGEND:
    case EVENT_SYSTEM_SWITCHSTART:
    case EVENT_SYSTEM_SWITCHEND:
    case EVENT_OBJECT_CREATE:
    case EVENT_OBJECT_DESTROY:
    case EVENT_OBJECT_SHOW:
    case EVENT_OBJECT_FOCUS:
    case EVENT_OBJECT_SELECTION:
    case EVENT_OBJECT_SELECTIONADD:
    case EVENT_OBJECT_SELECTIONREMOVE:
    case EVENT_OBJECT_STATECHANGE:
    case EVENT_OBJECT_LOCATIONCHANGE:
    case EVENT_OBJECT_NAMECHANGE:
    case EVENT_OBJECT_VALUECHANGE:
      return true;
    default:
      return false;
  }
}

bool CHook::IsTrustedRequestSender(DWORD senderPid) {
  if (!senderPid) return false;
  HWND reader = CSharedSection::The().LiveReader();
  if (!reader) return false;
  DWORD owner = 0;
  GetWindowThreadProcessId(reader, &owner);
  return owner == senderPid;
}

LRESULT CALLBACK CHook::KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  CHook& self = The();
  try {
    if (self.IsFaulted() || code < 0 || code == HC_NOREMOVE || wParam == 0 || !self.IsReadingActive())
      return CallNextHookEx(nullptr, code, wParam, lParam);
    if (!self.IsStarted()) {
      if (wParam == VK_CONTROL) CDllInstance::The().GetSpeech().Stop();
      return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(0, &info)) return CallNextHookEx(nullptr, code, wParam, lParam);
    std::unique_ptr<CEvent> event = MakeKeyEvent(info.hwndFocus, code, wParam, lParam);
    bool passOn = true;
    try {
      passOn = KeyEventPassesOn(*event);
    } catch (const CTovException&) {
      passOn = true;
    }
    // The key goes on (or is kept) first; its commands run before this returns, so before the application
    // acts on the key, unless another thread of the process is processing the queue.
    LRESULT result = passOn ? CallNextHookEx(nullptr, code, wParam, lParam) : 1;
    self.ProcessEventQueue(std::move(event));
    return result;
  } catch (const std::bad_alloc&) {
    self.Fault("out of memory while judging a key");
  } catch (...) {
    self.Fault("an unexpected error while judging a key");
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CHook::CallWndProc(int code, WPARAM wParam, LPARAM lParam) {
  CHook& self = The();
  try {
    const CWPSTRUCT* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && cwp && (cwp->message == WM_CUT || cwp->message == WM_COPY || cwp->message == WM_PASTE) &&
        !self.IsExcluded() && self.IsActive()) {
      t_lastMessage = {cwp->message, cwp->wParam, cwp->lParam};
      self.ProcessEventQueue(MakeMessageEvent(cwp->hwnd, cwp->message, cwp->wParam, cwp->lParam));
    }
  } catch (const std::bad_alloc&) {
    self.Fault("out of memory in the window-procedure hook");
  } catch (...) {
    self.Fault("an unexpected error in the window-procedure hook");
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CHook::GetMessageProc(int code, WPARAM wParam, LPARAM lParam) {
  CHook& self = The();
  try {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg && IsFilteredMessage(msg->message) && !self.IsExcluded() &&
        self.IsActive()) {
      const LastMessage last = t_lastMessage;
      t_lastMessage = {};
      bool report = !(last.message == msg->message && last.wParam == msg->wParam && last.lParam == msg->lParam);
      if (report && msg->message == TovMessages::The().nWmRequest) {
        // Requests come only from the reading program; the exclusion toggle only from its key.
        const unsigned requestCode = static_cast<unsigned>((static_cast<std::uint64_t>(msg->lParam) >> 16) & 0xFFFF);
        report = requestCode != RQ_TOGGLE_EXCLUDED && IsTrustedRequestSender(GetRetrievedMessageSenderProcessId());
      }
      if (report) self.ProcessEventQueue(MakeMessageEvent(msg->hwnd, msg->message, msg->wParam, msg->lParam));
    }
  } catch (const std::bad_alloc&) {
    self.Fault("out of memory in the get-message hook");
  } catch (...) {
    self.Fault("an unexpected error in the get-message hook");
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool CHook::TrackSwitch(DWORD event, HWND hwnd, LONG idObject, LONG idChild) {
  switch (event) {
    case EVENT_SYSTEM_SWITCHSTART:
      switching_.store(true);
      return true;
    case EVENT_SYSTEM_SWITCHEND:
      switching_.store(false);
      CDllInstance::The().GetSpeech().Stop();
      return true;
    case EVENT_OBJECT_FOCUS:
      if (!switching_.load()) return false;
      if (CZELRegistry::GetInt6() == 2 && CZELRegistry::GetBool18() && !switchSpeaking_.exchange(true)) {
        try {
          CWideString name(AccessibleNameOf(hwnd, idObject, idChild));
          CDllInstance::The().GetSpeech().Speak(name, TEXT_AS_IS, /*interrupt=*/true, /*notify=*/false, nullptr);
        } catch (const CTovException&) {
        } catch (const std::bad_alloc&) {
          switchSpeaking_.store(false);
          throw;
        } catch (const std::exception&) {
        }
        switchSpeaking_.store(false);
      }
      return true;
    default:
      return false;
  }
}

void CALLBACK CHook::WinEventProc(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject, LONG idChild,
                                  DWORD thread, DWORD time) {
  CHook& self = The();
  try {
    if (self.IsFaulted() || self.IsExcluded() || idObject == OBJID_CURSOR || !self.IsReadingActive()) return;
    if (self.TrackSwitch(event, hwnd, idObject, idChild)) return;
    if (!self.IsStarted() || !IsFilteredWinEvent(event)) return;
    self.ProcessEventQueue(MakeMsaaEvent(hook, event, hwnd, idObject, idChild, thread, time));
  } catch (const std::bad_alloc&) {
    self.Fault("out of memory in the WinEvent hook");
  } catch (...) {
    self.Fault("an unexpected error in the WinEvent hook");
  }
}
