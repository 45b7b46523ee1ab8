// A hook library for the accessibility tests, loaded in every process of the station once its hooks are set,
// as the desktop reader's hook library is. In each process but the one that set them:
// - a focus event is read in context: the event's object (name and role), the focus window's class, the
//   program's file (GetModuleFileName), for an "Edit" its selection and text, then the whole tree of the focus window's top-level window; written to
//   "incontext-<pid>.txt" in the station, replaced as a whole at each focus;
// - the input-method messages an edit window receives are read from its input context: each composition
//   ("comp <text> <attribute digits> <cursor>"), result ("result <text>") and candidate list ("candidates
//   <selected> <first>,<second>,…") adds a line to "ime-<pid>.txt" in the station;
// - each key the keyboard hook sees adds "key <virtual key> down|up" to "keys-<pid>.txt", with " extended"
//   after it for an extended key.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "AccDump.h"
#include "com/ptr.h"
#include "msaa/accessible.h"
#include "win/hooks.h"
#include "win/imm.h"
#include "win/module.h"
#include "win/station.h"
#include "win/text.h"

namespace {

pid_t gSetter = 0;  // the process that set the hooks (0 in every other process)

std::string StationFile(const char* kind) {
  return zelora::station::StationDir() + "/" + kind + "-" + std::to_string(getpid()) + ".txt";
}

void WriteWhole(const std::string& path, const std::vector<std::string>& lines) {
  const std::string part = path + ".part";
  FILE* f = std::fopen(part.c_str(), "w");
  if (!f) return;
  for (const auto& line : lines) std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
  std::rename(part.c_str(), path.c_str());
}

void Append(const std::string& path, const std::string& line) {
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string Utf8(const std::u16string& text) { return zelora::win::WideToUtf8(text); }

void CALLBACK FocusProc(HWINEVENTHOOK, DWORD, HWND hwnd, LONG idObject, LONG idChild, DWORD, DWORD) {
  if (gSetter == getpid() || !hwnd) return;
  std::vector<std::string> lines;
  zelora::com::ComPtr<IAccessible> acc;
  zelora::com::ComVariant child;
  if (SUCCEEDED(AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(idObject), static_cast<DWORD>(idChild),
                                          acc.Out(), &child)) &&
      acc) {
    BSTR name = nullptr;
    acc->get_accName(child, &name);
    zelora::com::ComVariant role;
    acc->get_accRole(child, &role);
    lines.push_back("focus " + Utf8(std::u16string(zelora::com::BstrView(name))) + " role " +
                    std::to_string(role.vt == VT_I4 ? role.lVal : -1));
    SysFreeString(name);
  }
  HWND focus = GetFocus();
  char16_t cls[64] = {};
  GetClassNameW(focus, cls, 64);
  lines.push_back("class " + Utf8(cls));
  char program[4096] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  lines.push_back(std::string("program ") + program);
  if (std::u16string(cls) == u"Edit") {
    DWORD start = 0, end = 0;
    SendMessageW(focus, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    char16_t text[256] = {};
    SendMessageW(focus, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    lines.push_back("selection " + std::to_string(start) + " " + std::to_string(end) + " text " + Utf8(text));
  }
  zelora::com::ComPtr<IAccessible> root;
  AccessibleObjectFromWindow(GetAncestor(hwnd, GA_ROOT), static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                             reinterpret_cast<void**>(root.Out()));
  if (root) {
    for (auto& line : zelora::desktop::DumpTree(root.Get())) lines.push_back(line);
  }
  WriteWhole(StationFile("incontext"), lines);
}

std::u16string CompositionText(HIMC context, DWORD index) {
  const LONG bytes = ImmGetCompositionStringW(context, index, nullptr, 0);
  if (bytes <= 0) return u"";
  std::u16string text(static_cast<size_t>(bytes) / sizeof(char16_t), u'\0');
  ImmGetCompositionStringW(context, index, text.data(), static_cast<DWORD>(bytes));
  return text;
}

// The input method posts its composition messages and its notices: the get-message hook sees them.
void ReadInputMethod(const MSG& m) {
  if (m.message != WM_IME_COMPOSITION && !(m.message == WM_IME_NOTIFY && m.wParam == IMN_CHANGECANDIDATE)) return;
  HIMC context = ImmGetContext(m.hwnd);
  if (!context) return;
  const std::string file = StationFile("ime");
  if (m.message == WM_IME_NOTIFY) {
    const DWORD bytes = ImmGetCandidateListW(context, 0, nullptr, 0);
    std::vector<BYTE> block(bytes);
    auto* list = reinterpret_cast<CANDIDATELIST*>(block.data());
    if (bytes >= sizeof(CANDIDATELIST) && ImmGetCandidateListW(context, 0, list, bytes) == bytes) {
      std::string line = "candidates " + std::to_string(list->dwSelection) + " ";
      for (DWORD i = 0; i < list->dwCount; ++i) {
        if (list->dwOffset[i] >= bytes) break;
        line += (i ? "," : "") + Utf8(reinterpret_cast<const char16_t*>(block.data() + list->dwOffset[i]));
      }
      Append(file, line);
    }
  } else if (m.lParam & GCS_RESULTSTR) {
    Append(file, "result " + Utf8(CompositionText(context, GCS_RESULTSTR)));
  } else if (m.lParam & GCS_COMPSTR) {
    const LONG n = ImmGetCompositionStringW(context, GCS_COMPATTR, nullptr, 0);
    std::vector<BYTE> attributes(static_cast<size_t>(std::max<LONG>(n, 0)));
    if (n > 0) ImmGetCompositionStringW(context, GCS_COMPATTR, attributes.data(), static_cast<DWORD>(n));
    std::string digits;
    for (BYTE a : attributes) digits += static_cast<char>('0' + a);
    const LONG cursor = ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0);
    Append(file, "comp " + Utf8(CompositionText(context, GCS_COMPSTR)) + " " + digits + " " + std::to_string(cursor));
  }
  ImmReleaseContext(m.hwnd, context);
}

LRESULT CALLBACK QueueProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == PM_REMOVE && gSetter != getpid() && lParam) {
    ReadInputMethod(*reinterpret_cast<MSG*>(lParam));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && gSetter != getpid()) {
    Append(StationFile("keys"), "key " + std::to_string(wParam) + ((lParam & (1LL << 31)) ? " up" : " down") +
                                    ((lParam & (1LL << 24)) ? " extended" : ""));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

extern "C" {
// Sets the in-context hooks; answers whether all were set.
int MsaaSetInContextHooks() {
  gSetter = getpid();
  HWINEVENTHOOK focus =
      SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, FocusProc, 0, 0, WINEVENT_INCONTEXT);
  HHOOK queued = SetWindowsHookExW(WH_GETMESSAGE, QueueProc, nullptr, 0);
  HHOOK keys = SetWindowsHookExW(WH_KEYBOARD, KeyboardProc, nullptr, 0);
  return focus && queued && keys;
}
}
