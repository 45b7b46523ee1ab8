// Window classes of the process: registered ones and the classes the platform predefines.
#pragma once

#include <memory>
#include <string>

#include "UserCommon.h"

namespace zelora::win::user {

struct WindowClassInfo {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0, wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr, iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::u16string menuName;
  bool unicode = false;
  int windows = 0;
};

// The key of a class name or atom (an atom as "#<number>").
std::u16string ClassKey(const char16_t* name);
std::u16string ClassKey(const char* name);
// The class of a key; a predefined class is made on first use. Null when there is none.
std::shared_ptr<WindowClassInfo> FindClass(const std::u16string& key);

}  // namespace zelora::win::user
