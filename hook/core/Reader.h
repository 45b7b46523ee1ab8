// The base of the hook library's readers: one per observed window, owned by its observer. It composes what is
// spoken for the window's events and requests; the readers themselves come with the observers that use them.
#pragma once

#include "Accessible.h"
#include "win/types.h"
#include "WideString.h"

class CEditObserver;

class CReader {
 public:
  explicit CReader(HWND hwnd) : hwnd_(hwnd) {}
  CReader(const CReader&) = delete;
  CReader& operator=(const CReader&) = delete;
  virtual ~CReader();
  virtual int ToggleMode(const CAccessible& object);
  virtual void OnEvent(const CAccessible& object, DWORD event);
  virtual bool OnMessage(const CAccessible& object, DWORD event, CEditObserver* observer);
  virtual void OnRequest(const CAccessible& object, int code);
  virtual void SetCurrent(const CAccessible& object, int position);
  virtual bool IsRecentForeground();
  virtual void Read(const CAccessible& object, int code, bool listItems);
  virtual CWideString GetObjectText(const CAccessible& object, int* initialIndex);
  virtual CWideString DescribeControl(const CAccessible& object);

  HWND GetWindow() const { return hwnd_; }

 private:
  HWND hwnd_;
};
