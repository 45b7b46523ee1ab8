#include "Observer.h"

#include "Reader.h"

CObserver::CObserver(HWND hwnd, bool withoutReader) : hwnd_(hwnd) {
  if (!withoutReader) reader_ = std::make_unique<CReader>();
}

CObserver::~CObserver() = default;

void CObserver::OnEvent(const CAccessible& object, DWORD event) {
  if (CReader* reader = GetReader()) reader->OnEvent(object, event);
}

void CObserver::OnRequest(const CAccessible& object, int code, LPARAM) {
  if (CReader* reader = GetReader()) reader->OnRequest(object, code);
}

void CObserver::OnMessage(const CAccessible&, UINT, WPARAM, LPARAM) {}

CReader* CObserver::GetReader() { return reader_.get(); }

HWND CObserver::GetWindow() { return hwnd_; }

int CObserver::GetKind() { return kKindPlain; }

void CObserver::ReleaseAndDelete(CObserver* observer) {
  if (observer && observer->Release() == 0) delete observer;
}
