// CDefaultBrowserOffer: when the first window first shows, the offer to become the default browser waits -
// on timers, never holding up the window - for the desktop reading program's window "Varnook" (up to 50 looks,
// 100 ms apart), then 3.5 s more; the dialog opens only once those waits are over and the first page's
// reading has ended or a key stopped it. Nothing is offered when BOOL 3 is off or the desktop does not say
// "no" to the check (it cannot tell, or the browser is the default already). The frame owns one, calls Begin
// at its first showing and ReadingDone when the first reading ends or is stopped; the offer opens the dialog
// through the frame's callback once.
#pragma once

#include <functional>

#include "browser/shell/system/DefaultBrowser.h"
#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;

class CDefaultBrowserOffer {
 public:
  static constexpr int kLooks = 50;
  static constexpr UINT kLookMs = 100;
  static constexpr UINT kSettleMs = 3500;

  // `show` opens the dialog; `check` answers whether the browser is the default (the desktop's check unless a
  // test gives its own).
  CDefaultBrowserOffer(CSettings* settings, std::function<void()> show,
                       std::function<DefaultBrowserState()> check = &CDefaultBrowser::Check);
  ~CDefaultBrowserOffer();
  CDefaultBrowserOffer(const CDefaultBrowserOffer&) = delete;
  CDefaultBrowserOffer& operator=(const CDefaultBrowserOffer&) = delete;

  // The window's first showing; later calls do nothing.
  void Begin();
  // The first page's reading ended, or a key stopped it.
  void ReadingDone();

  bool Waiting() const { return timer_ != 0; }
  bool WaitsOver() const { return waitsOver_; }
  bool Offered() const { return offered_; }

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
  void Tick();
  void StartTimer(UINT ms);
  void StopTimer();
  void OfferWhenDue();

  CSettings* settings_;
  std::function<void()> show_;
  std::function<DefaultBrowserState()> check_;
  UINT_PTR timer_ = 0;
  int looks_ = 0;
  bool begun_ = false;
  bool settling_ = false;
  bool waitsOver_ = false;
  bool readingDone_ = false;
  bool offered_ = false;
};

ZELORA_API_END
