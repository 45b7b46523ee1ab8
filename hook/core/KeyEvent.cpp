#include "KeyEvent.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>
#include <string>

#include "BrowserPanes.h"
#include "EventGuard.h"
#include "DllInstance.h"
#include "EventRouter.h"
#include "FlashObserver.h"
#include "Hook.h"
#include "KeyTable.h"
#include "Accessible.h"
#include "ResourceUtils.h"
#include "SharedSection.h"
#include "Speech.h"
#include "TovException.h"
#include "ZELRegistry.h"
#include "tovres/StringIds.h"
#include "win/keys.h"
#include "win/process.h"
#include "win/time.h"
#include "win/user.h"

namespace {

constexpr UINT kVkAlt = VK_MENU;
constexpr UINT kVkCtrl = VK_CONTROL;
constexpr UINT kVkShift = VK_SHIFT;
constexpr UINT kVkF3 = VK_F3;
constexpr UINT kVkF10 = VK_F10;
constexpr UINT kVkF12 = VK_F12;
constexpr UINT kVkX = 'X';
constexpr UINT kVkL = 'L';
constexpr UINT kVkCapsLock = VK_CAPITAL;
constexpr UINT kVkEnter = VK_RETURN;

constexpr DWORD kCtrlKeyCode = kCtrlBit | VK_CONTROL;  // the Ctrl key as it is judged: already down

bool ModeSet() {
  TovSharedRecord* record = CSharedSection::The().Record();
  return record && std::atomic_ref<std::uint8_t>(record->bMode).load(std::memory_order_relaxed) != 0;
}

// Whether a command stays live in reading mode: the reading commands, the mode switch and the repeat.
bool IsReadingModeCommand(HookCommand command) {
  switch (command) {
    case HookCommand::kPreviousObject:
    case HookCommand::kNextObject:
    case HookCommand::kCurrentObject:
    case HookCommand::kPreviousWord:
    case HookCommand::kNextWord:
    case HookCommand::kCurrentWord:
    case HookCommand::kPreviousCharacter:
    case HookCommand::kNextCharacter:
    case HookCommand::kDescribeCharacter:
    case HookCommand::kToggleMode:
    case HookCommand::kRepeat:
      return true;
    default:
      return false;
  }
}

// Whether the key code is one that stays live in reading mode: the bare Ctrl, or a reading-mode command.
bool LiveInMode(DWORD code) {
  if (code == kCtrlKeyCode) return true;
  return std::any_of(kKeyTable.begin(), kKeyTable.end(), [code](const KeyBinding& binding) {
    return binding.code == code && IsReadingModeCommand(binding.command);
  });
}

}  // namespace

CKeyEvent::~CKeyEvent() = default;

void CKeyEvent::UpdateFocusInfo() {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(GetForegroundWindow(), nullptr), &info)) return;
  CHook::The().SetFocusWindowType(GetWindowType(info.hwndFocus, GetWindowClassName(info.hwndFocus)));
}

std::bitset<256> CKeyEvent::KeysDown() {
  std::bitset<256> down;
  BYTE keys[256] = {};
  if (!GetKeyboardState(keys)) return down;
  for (size_t vk = 1; vk < 256; ++vk) {
    if (keys[vk] & 0x80) down.set(vk);
  }
  return down;
}

DWORD CKeyEvent::KeyCode(UINT vk, const std::bitset<256>& down) {
  DWORD code = vk;
  if (down.test(kVkAlt)) code |= kAltBit;
  if (down.test(kVkCtrl)) code |= kCtrlBit;
  if (down.test(kVkShift)) code |= kShiftBit;
  return code;
}

CKeyEvent::Verdict CKeyEvent::Judge(const Facts& facts) {
  if (std::optional<Verdict> verdict = JudgeHotKeys(facts)) return *verdict;
  return JudgeReadingKeys(facts);
}

std::optional<CKeyEvent::Verdict> CKeyEvent::JudgeHotKeys(const Facts& facts) {
  const auto& down = facts.down;
  bool ctrl = down.test(kVkCtrl), alt = down.test(kVkAlt);
  if (!facts.excluded) {
    if (ctrl && (down.test(kVkF3) || down.test(kVkF12))) return Verdict::kSwallow;
    if (facts.foregroundClass == u"AdobeAcrobat" && ctrl && alt &&
        (down.test(VK_UP) || down.test(VK_DOWN) || down.test(VK_PRIOR) || down.test(VK_NEXT) || down.test(kVkL))) {
      return Verdict::kSwallow;
    }
    if (ctrl && alt && (down.test(VK_HOME) || down.test(VK_END))) return Verdict::kSwallow;
    if (facts.mode) return Verdict::kSwallow;
    if (facts.focusInGraphicsView && !(facts.vk == kVkF10 || facts.vk == kVkAlt || alt)) return Verdict::kSwallow;
    if (facts.focusClass == u"MacromediaFlashPlayerActiveX") return Verdict::kAskFlash;
  }
  if (facts.excluded) return Verdict::kPass;
  return std::nullopt;
}

CKeyEvent::Verdict CKeyEvent::JudgeReadingKeys(const Facts& facts) {
  if (!facts.readingKeys || facts.browserPane) return Verdict::kPass;
  bool extended = (facts.flags & kKeyExtended) != 0;
  switch (facts.vk) {
    case VK_CLEAR:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
      return extended ? Verdict::kPass : Verdict::kSwallow;
    case kVkEnter:
      return extended ? Verdict::kSwallow : Verdict::kPass;
    case VK_NUMPAD0:
    case VK_NUMPAD1:
    case VK_NUMPAD2:
    case VK_NUMPAD3:
    case VK_NUMPAD4:
    case VK_NUMPAD5:
    case VK_NUMPAD6:
    case VK_NUMPAD7:
    case VK_NUMPAD8:
    case VK_NUMPAD9:
    case VK_MULTIPLY:
    case VK_ADD:
    case VK_SUBTRACT:
    case VK_DECIMAL:
    case VK_DIVIDE:
      return Verdict::kSwallow;
    default:
      return Verdict::kPass;
  }
}

bool CKeyEvent::AskFlashObserver(const std::bitset<256>& down) {
  CObserverRef observer = CEventRouter::The().FindObserver(hwnd_);
  if (!observer) throw CTovException(u"Event", 409);
  if (observer->GetKind() != kKindFlash) throw CTovException(u"Event", 412);
  auto* flash = dynamic_cast<CFlashObserver*>(observer.Get());
  if (!flash) throw CTovException(u"Event", 412);
  return flash->KeyToText(ToCode(FindKeyCommand(KeyCode(vk_, down))), vk_, flags_);
}

bool CKeyEvent::PassOn() {
  bool pass = true;  // a decision that fails lets the key pass
  RunEventStep([this, &pass] { pass = Decide(); });
  return pass;
}

bool CKeyEvent::Decide() {
  Facts facts;
  facts.down = KeysDown();
  facts.vk = vk_;
  facts.flags = flags_;
  facts.excluded = CHook::The().IsExcluded();
  facts.mode = ModeSet();
  HWND focus = GetFocus();
  facts.focusInGraphicsView = IsInGraphicsView(focus);
  facts.focusClass = GetWindowClassName(focus);
  facts.foregroundClass = GetWindowClassName(GetForegroundWindow());
  if (std::optional<Verdict> verdict = JudgeHotKeys(facts)) {
    if (*verdict == Verdict::kAskFlash) return AskFlashObserver(facts.down);
    return *verdict == Verdict::kPass;
  }
  // The settings are read only for the keys they can decide.
  facts.readingKeys = CZELRegistry::GetBool1();
  facts.browserPane = facts.readingKeys && IsBrowserPane(hwnd_);
  return JudgeReadingKeys(facts) == Verdict::kPass;
}

int CKeyEvent::ChangeLevel(int delta) {
  TovSharedRecord* record = CSharedSection::The().Record();
  if (!record) return 1;
  std::atomic_ref<std::int32_t> level(record->nLevel);
  std::int32_t old = level.load(std::memory_order_relaxed);
  std::int32_t next = 1;
  do {
    long long wanted = static_cast<long long>(old) + delta;
    next = static_cast<std::int32_t>(std::clamp<long long>(wanted, 1, INT_MAX));
  } while (!level.compare_exchange_weak(old, next, std::memory_order_relaxed));
  return next;
}

void CKeyEvent::Process() {
  RunEventStep([this] { ProcessKey(); });
}

bool CKeyEvent::ForwardToGraphicsView(const std::bitset<256>& down) {
  HWND focus = GetFocus();
  if (vk_ == kVkF10 || vk_ == kVkAlt || down.test(kVkAlt)) return false;
  if (!IsInGraphicsView(focus) && !(down.test(kVkCtrl) && down.test(VK_TAB) && IsInGraphicsViewDeep(focus))) {
    return false;
  }
  HWND frame = GetForegroundWindow();
  CWideString title = GetWindowTextString(frame);
  if (title.Right(5) != u"- ZEL") return false;
  HWND pane = GetWindow(frame, GW_CHILD);
  if (pane) pane = GetWindow(pane, GW_CHILD);
  if (pane) pane = GetWindow(pane, GW_HWNDNEXT);
  if (pane) pane = GetWindow(pane, GW_CHILD);
  if (pane) pane = GetWindow(pane, GW_CHILD);
  if (!pane) return false;
  // Keys are handed on only to windows of this process.
  DWORD owner = 0;
  GetWindowThreadProcessId(pane, &owner);
  if (owner != GetCurrentProcessId()) return false;
  PostMessageW(pane, (flags_ & kKeyGoingUp) ? WM_KEYUP : WM_KEYDOWN, vk_, static_cast<LPARAM>(flags_));
  return true;
}

void CKeyEvent::ProcessKey() {
  CDllInstance& instance = CDllInstance::The();
  CHook& hook = CHook::The();
  instance.RecordKey(vk_, hwnd_);
  std::bitset<256> down = KeysDown();
  bool ctrl = down.test(kVkCtrl), alt = down.test(kVkAlt);
  // The reading program's window is looked for only for the keys that go to it (every key would cost a look-up).
  const bool stop = ctrl && alt && down.test(kVkX);
  const bool repeat = ctrl && down.test(kVkF3);
  HWND reader = stop || repeat ? CSharedSection::The().LiveReader() : nullptr;
  if (stop && reader) PostMessageW(reader, TovMessages::The().nTovStop, 0, 0);
  if (repeat && reader) {
    PostMessageW(reader, TovMessages::The().nWmReport, static_cast<WPARAM>(hook.GetFocusWindowType() & 0xFFFF),
                 AC_REPEAT);
  }
  bool mode = ModeSet();
  if (mode) {
    if (TovSharedRecord* record = CSharedSection::The().Record()) record->tickMode = GetTickCount();
  }
  UpdateFocusInfo();
  if (ForwardToGraphicsView(down)) return;

  DWORD code = KeyCode(vk_, down);
  bool freshPress = (flags_ & (kKeyWasDown | kKeyGoingUp)) == 0;
  if (mode && freshPress && !LiveInMode(code)) return;

  if ((flags_ & kKeyGoingUp) == 0) {
    for (const KeyBinding& binding : kKeyTable) {
      if (binding.code != code) continue;
      if (binding.command == HookCommand::kLevelUp || binding.command == HookCommand::kLevelDown) {
        int level = ChangeLevel(binding.command == HookCommand::kLevelUp ? 1 : -1);
        CWideString text = CResourceUtils::FormatString(TovStringId::kLevel, CWideString(std::to_string(level).c_str()),
                                                        CWideString(), CWideString());
        instance.GetSpeech().Speak(text, TEXT_AS_IS, /*interrupt=*/true, /*notify=*/false, nullptr);
      } else {
        HandleRequest(hwnd_, ToCode(binding.command), static_cast<LPARAM>(flags_), /*fromKey=*/true);
      }
    }
  }

  if (freshPress) {
    bool keypadEnter = vk_ == kVkEnter && (flags_ & kKeyExtended) && CZELRegistry::GetBool1();
    if (vk_ == kVkCtrl || keypadEnter) {
      HandleRequest(hwnd_, ToCode(HookCommand::kStop), 0, /*fromKey=*/true);
      instance.GetSpeech().Stop();
    } else if (vk_ == kVkCapsLock) {
      bool on = (GetKeyState(kVkCapsLock) & 1) != 0;
      instance.GetSpeech().Speak(CResourceUtils::LoadString(on ? TovStringId::kCapsLockOn : TovStringId::kCapsLockOff),
                                 TEXT_AS_IS,
                                 /*interrupt=*/true,
                                 /*notify=*/false, nullptr);
    }
  }
}
