#include "MessageEvent.h"

#include "Accessible.h"
#include "EventGuard.h"
#include "EventRouter.h"
#include "Hook.h"
#include "Speech.h"
#include "TovException.h"
#include "win/user.h"

namespace {

constexpr unsigned kRequestMark = 3;


}  // namespace

CMessageEvent::~CMessageEvent() = default;

void CMessageEvent::Process() {
  RunEventStep([this] { Route(); });
}

void CMessageEvent::Route() {
  if (!IsReportableWindow(hwnd_)) return;
  if (message_ != TovMessages::The().nWmRequest) {
    if (CObserverRef observer = CEventRouter::The().FindObserver(hwnd_)) {
      observer->OnMessage(CAccessible(hwnd_), message_, wParam_, lParam_);
    }
    return;
  }
  auto word = static_cast<DWORD>(static_cast<DWORD_PTR>(wParam_));
  if ((word >> 16) != kRequestMark) return;
  auto data = static_cast<DWORD>(lParam_);
  HandleRequest(hwnd_, static_cast<int>(data >> 16), static_cast<LPARAM>(data), /*fromKey=*/false);
}
