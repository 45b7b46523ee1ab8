// The component's events, each raised through the owner's hidden member so that every event takes the same
// path, and the page's own refresh applied after a load.
#include "dax/com/Collector.h"

#include "dax/document/ZelDom.h"
#include "html/browser.h"

using zelora::com::ComBstr;

void CCollector::FireError(long daxerr) {
  if (owner_) owner_->_FireError(static_cast<DAXERR>(daxerr));
}

void CCollector::FireKeyEvent(UINT message, IDispatch* event) {
  if (owner_) owner_->_FireConsoleEvent(message == 0x100 ? DAXEVENT_KeyDown : DAXEVENT_KeyUp, event);
}

void CCollector::FireMouseClick(IDispatch* event) {
  if (owner_) owner_->_FireConsoleEvent(DAXEVENT_MouseClick, event);
}

void CCollector::FireMouseDown(IDispatch* event) {
  if (owner_) owner_->_FireConsoleEvent(DAXEVENT_MouseDown, event);
}

void CCollector::FireMouseUp(IDispatch* event) {
  if (owner_) owner_->_FireConsoleEvent(DAXEVENT_MouseUp, event);
}

void CCollector::FireMouseMove(IDispatch* event) {
  if (owner_) owner_->_FireConsoleEvent(DAXEVENT_MouseMove, event);
}

void CCollector::FireNewDocuments(const CDaxString& address) {
  if (!owner_) return;
  ComBstr url(address.View());
  owner_->_FireNewDocuments(url);
}

void CCollector::FirePacketsReady(long cookie, IDispatch* collection, long flags) {
  if (owner_) owner_->_FirePacketsReady(static_cast<INT>(cookie), collection, static_cast<INT>(flags));
}

void CCollector::FireNewPOR() {
  if (owner_) owner_->_FireBrowserEvent(DAXEVENT_NewPOR);
}

void CCollector::FireLocalNavigation() {
  if (owner_) owner_->_FireBrowserEvent(DAXEVENT_LocalNavigation);
  SavePageState();
}

void CCollector::FireUnload() {
  if (owner_) owner_->_FireBrowserEvent(DAXEVENT_Unload);
}

void CCollector::FireWindowClosing() {
  if (owner_) owner_->_FireBrowserEvent(DAXEVENT_WindowClosing);
}

void CCollector::FireSpeakEmbedded(HWND window) {
  if (owner_) owner_->_FireSpeakEmbedded(static_cast<LONG>(reinterpret_cast<intptr_t>(window)));
}

void CCollector::FireMoveWindow(long x, long y) {
  if (owner_) owner_->_FireMoveWindow(x, y);
}

void CCollector::FireResizeWindow(long width, long height) {
  if (owner_) owner_->_FireResizeWindow(width, height);
}

void CCollector::FireSelectChange() {
  if (owner_) owner_->_FireSelectChange();
}

void CCollector::ReportException(const CDomException& e) { FireError(ErrorFromException(e)); }

void CCollector::ApplyMetaRefresh(bool afterLoad) {
  const long value = settings_ ? settings_->GetInt(AUTO_META_REFRESH_VAL) : 0;
  bool reload = false;
  try {
    for (CZelDom* dom : doms_)
      if ((reload = dom->HandleMetaRefresh(value))) break;
  } catch (const CDomException&) {
    return;
  }
  // After a load the page's own refresh is in place (its preparation installed it for this load): a refresh due
  // is carried out by it at the period in force, never by reloading at once, which would load the page again and
  // again. A new period from the host reloads the page once.
  if (afterLoad && !reload) {
    refreshRequested_ = false;
    return;
  }
  if ((reload || refreshRequested_) && browser_) browser_->Refresh();
  if (reload || refreshRequested_) refreshRequested_ = false;
}
