#include "MessageEvent.h"

#include <exception>
#include <new>

#include "Accessible.h"
#include "ComError.h"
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
  try {
    Route();
  } catch (const CTovException&) {
  } catch (const CComError&) {
  } catch (const std::bad_alloc&) {
    throw;  // a fault of the library in this process: the hook's entry disables it
  } catch (const std::exception&) {
  }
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
  HandleRequest(hwnd_, static_cast<int>(data >> 16), static_cast<LPARAM>(data), false);
}
