// A library for the module tests: DllMain notifications counted in the environment (which outlives the
// library), exports by name and by ordinal, and a function that asks for its own module handle.
#include <cstdio>
#include <cstdlib>

#include "win/module.h"

namespace {

void Bump(const char* variable) {
  const char* v = getenv(variable);
  char text[32];
  snprintf(text, sizeof text, "%d", (v ? atoi(v) : 0) + 1);
  setenv(variable, text, 1);
}

int Multiply(int a, int b) { return a * b; }
int Negate(int a) { return -a; }

}  // namespace

extern "C" {

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    Bump("ZELTEST_ATTACH");
    char text[32];
    snprintf(text, sizeof text, "%zu", static_cast<size_t>(reinterpret_cast<uintptr_t>(instance)));
    setenv("ZELTEST_INSTANCE", text, 1);
    if (getenv("ZELTEST_REFUSE_ATTACH")) return FALSE;
  } else if (reason == DLL_PROCESS_DETACH) {
    Bump(reserved ? "ZELTEST_DETACH_AT_EXIT" : "ZELTEST_DETACH");
    if (reserved && getenv("ZELTEST_MARKER")) {
      if (FILE* f = fopen(getenv("ZELTEST_MARKER"), "w")) {
        fputs("detached at exit", f);
        fclose(f);
      }
    }
  }
  return TRUE;
}

int TestAdd(int a, int b) { return a + b; }

HMODULE TestSelf() {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&TestSelf), &self);
  return self;
}

}  // extern "C"

ZELORA_ORDINAL_TABLE = {
    {1, ZELORA_ORDINAL_ENTRY(TestAdd)},
    {7, ZELORA_ORDINAL_ENTRY(Multiply)},
    {9, ZELORA_ORDINAL_ENTRY(Negate)},
    {0, nullptr},
};
