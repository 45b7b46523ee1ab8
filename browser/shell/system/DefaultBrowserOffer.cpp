#include "browser/shell/system/DefaultBrowserOffer.h"

#include <map>

#include "speech_services/settings/Settings.h"

namespace {

// The offers whose timers run, by timer id (a timer without a window carries no other data).
std::map<UINT_PTR, CDefaultBrowserOffer*>& RunningOffers() {
  static std::map<UINT_PTR, CDefaultBrowserOffer*> offers;
  return offers;
}

}  // namespace

CDefaultBrowserOffer::CDefaultBrowserOffer(CSettings* settings, std::function<void()> show,
                                           std::function<DefaultBrowserState()> check)
    : settings_(settings), show_(std::move(show)), check_(std::move(check)) {}

CDefaultBrowserOffer::~CDefaultBrowserOffer() { StopTimer(); }

void CDefaultBrowserOffer::StartTimer(UINT ms) {
  StopTimer();
  timer_ = ::SetTimer(nullptr, 0, ms, &CDefaultBrowserOffer::OnTimer);
  if (timer_ != 0) RunningOffers()[timer_] = this;
}

void CDefaultBrowserOffer::StopTimer() {
  if (timer_ == 0) return;
  ::KillTimer(nullptr, timer_);
  RunningOffers().erase(timer_);
  timer_ = 0;
}

void CALLBACK CDefaultBrowserOffer::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  auto found = RunningOffers().find(id);
  if (found != RunningOffers().end()) found->second->Tick();
}

void CDefaultBrowserOffer::Begin() {
  if (begun_) return;
  begun_ = true;
  if (!settings_ || settings_->GetBool(BoolSetting::kOfferDefaultBrowser) != 1) return;
  looks_ = 0;
  settling_ = ::FindWindowA(nullptr, "Varnook") != nullptr;
  StartTimer(settling_ ? kSettleMs : kLookMs);
}

void CDefaultBrowserOffer::Tick() {
  if (settling_) {
    StopTimer();
    waitsOver_ = true;
    OfferWhenDue();
    return;
  }
  ++looks_;
  if (::FindWindowA(nullptr, "Varnook") || looks_ >= kLooks) {
    settling_ = true;
    StartTimer(kSettleMs);
  }
}

void CDefaultBrowserOffer::ReadingDone() {
  readingDone_ = true;
  OfferWhenDue();
}

void CDefaultBrowserOffer::OfferWhenDue() {
  if (offered_ || !waitsOver_ || !readingDone_) return;
  offered_ = true;  // once, whatever the check says
  if (settings_->GetBool(BoolSetting::kOfferDefaultBrowser) != 1) return;
  if (check_ && check_() == DefaultBrowserState::kNo && show_) show_();
}
