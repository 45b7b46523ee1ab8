// A window message of this process that the message hooks report (edit commands, requests of the reading
// program, input method messages, ...).
#pragma once

#include "Event.h"

class CMessageEvent : public CEvent {
 public:
  CMessageEvent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
      : hwnd_(hwnd), message_(message), wParam_(wParam), lParam_(lParam) {}
  void Process() override;
  ~CMessageEvent() override;

 private:
  void Route();

  HWND hwnd_;
  UINT message_;
  WPARAM wParam_;
  LPARAM lParam_;
};
