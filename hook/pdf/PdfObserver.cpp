#include "PdfObserver.h"

CPdfObserver::CPdfObserver(HWND hwnd) : CObserver(hwnd, /*withoutReader=*/true), reader_(hwnd) {}

CPdfObserver::~CPdfObserver() = default;

void CPdfObserver::OnEvent(const CAccessible& object, DWORD event) { reader_.OnEvent(object, event); }

void CPdfObserver::OnRequest(const CAccessible& object, int code, LPARAM data) {
  reader_.OnRequest(object, code, data);
}

void CPdfObserver::OnMessage(const CAccessible& object, UINT message, WPARAM wParam, LPARAM lParam) {
  reader_.OnWindowMessage(object, message, wParam, lParam);
}

CReader* CPdfObserver::GetReader() { return &reader_; }

int CPdfObserver::GetKind() { return kKindAcrobatView; }
