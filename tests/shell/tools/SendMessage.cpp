// shell_send: another program of the station that sends (or posts) one message to a window, for the tests of
// what the browser takes from other programs.
//   shell_send <window> <message> <wParam> <lParam> [post]
#include <cstdlib>
#include <string>

#include "win/user.h"

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[1], nullptr, 0)));
  const UINT message = static_cast<UINT>(std::strtoul(argv[2], nullptr, 0));
  const WPARAM wParam = static_cast<WPARAM>(std::strtoull(argv[3], nullptr, 0));
  const LPARAM lParam = static_cast<LPARAM>(std::strtoll(argv[4], nullptr, 0));
  if (argc > 5 && std::string(argv[5]) == "post") return PostMessageA(window, message, wParam, lParam) ? 0 : 1;
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, 20000, &result) ? 0 : 1;
}
