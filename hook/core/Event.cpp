// Stand-ins until the events are built: every key passes on, nothing is processed.
#include "Event.h"

namespace {

class CIdleEvent : public CEvent {
 public:
  void Process() override {}
};

}  // namespace

std::unique_ptr<CEvent> MakeKeyEvent(HWND, int, WPARAM, LPARAM) { return std::make_unique<CIdleEvent>(); }
bool KeyEventPassesOn(CEvent&) { return true; }
std::unique_ptr<CEvent> MakeMessageEvent(HWND, UINT, WPARAM, LPARAM) { return std::make_unique<CIdleEvent>(); }
std::unique_ptr<CEvent> MakeMsaaEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
  return std::make_unique<CIdleEvent>();
}
void RemoveAllObservers() {}
std::u16string AccessibleNameOf(HWND, LONG, LONG) { return {}; }
