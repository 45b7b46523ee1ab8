// CPdfObserver: the observer of one of the PDF viewer's document views (window kind 3). It holds the view's
// reader and passes it the view's events, requests and window messages.
#pragma once

#include "Observer.h"
#include "PdfReader.h"

class CPdfObserver : public CObserver {
 public:
  explicit CPdfObserver(HWND hwnd);
  ~CPdfObserver() override;
  void OnEvent(const CAccessible& object, DWORD event) override;
  void OnRequest(const CAccessible& object, int code, LPARAM data) override;
  void OnMessage(const CAccessible& object, UINT message, WPARAM wParam, LPARAM lParam) override;
  CReader* GetReader() override;
  int GetKind() override;

  CPdfReader& GetPdfReader() { return reader_; }

 private:
  CPdfReader reader_;
};
