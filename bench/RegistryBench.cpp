// Registry reads as the settings store does them (a DWORD change stamp on every setting it returns; the goal is
// well under 20 microseconds per read), and writes for comparison. Runs in a temporary station of its own.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "win/registry.h"
#include "win/station.h"
#include "TemporaryStation.h"

namespace {

constexpr char kKey[] = "Software\\Zelora\\Bench\\Settings";

void Prepare() {
  HKEY k = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
  DWORD stamp = 12345;
  RegSetValueExA(k, "ChangeStamp", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stamp), sizeof stamp);
  for (int i = 0; i < 200; ++i) {  // a key of realistic size around it
    std::string name = "Setting" + std::to_string(i);
    RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("some text"), 10);
  }
  RegCloseKey(k);
}

// One DWORD through a key opened once (A form, as the system's code calls it).
void BM_QueryDwordOpenKey(benchmark::State& state) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k) != ERROR_SUCCESS) state.SkipWithError("open failed");
  for (auto _ : state) {
    DWORD value = 0, size = sizeof value, type = 0;
    LONG e = RegQueryValueExA(k, "ChangeStamp", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (e != ERROR_SUCCESS) state.SkipWithError("query failed");
    benchmark::DoNotOptimize(value);
  }
  RegCloseKey(k);
}
BENCHMARK(BM_QueryDwordOpenKey);

void BM_QueryDwordOpenKeyW(benchmark::State& state) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zelora\\Bench\\Settings", 0, KEY_READ, &k) != ERROR_SUCCESS)
    state.SkipWithError("open failed");
  for (auto _ : state) {
    DWORD value = 0, size = sizeof value;
    LONG e = RegQueryValueExW(k, u"ChangeStamp", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    if (e != ERROR_SUCCESS) state.SkipWithError("query failed");
    benchmark::DoNotOptimize(value);
  }
  RegCloseKey(k);
}
BENCHMARK(BM_QueryDwordOpenKeyW);

// Open the key by path, read, close: what a caller without a kept handle pays.
void BM_OpenQueryClose(benchmark::State& state) {
  for (auto _ : state) {
    HKEY k = nullptr;
    DWORD value = 0, size = sizeof value;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k) != ERROR_SUCCESS ||
        RegQueryValueExA(k, "ChangeStamp", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS)
      state.SkipWithError("read failed");
    RegCloseKey(k);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_OpenQueryClose);

// A string value through the open key (converted to the code page).
void BM_QueryStringOpenKey(benchmark::State& state) {
  HKEY k = nullptr;
  RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k);
  for (auto _ : state) {
    char text[64];
    DWORD size = sizeof text;
    if (RegQueryValueExA(k, "Setting100", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
      state.SkipWithError("query failed");
    benchmark::DoNotOptimize(text);
  }
  RegCloseKey(k);
}
BENCHMARK(BM_QueryStringOpenKey);

// One write transaction (the change stamp's increment).
void BM_SetDword(benchmark::State& state) {
  HKEY k = nullptr;
  RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &k);
  DWORD stamp = 0;
  for (auto _ : state) {
    ++stamp;
    if (RegSetValueExA(k, "ChangeStamp", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stamp), sizeof stamp) !=
        ERROR_SUCCESS)
      state.SkipWithError("set failed");
  }
  RegCloseKey(k);
}
BENCHMARK(BM_SetDword);

}  // namespace

int main(int argc, char** argv) { return RunInTemporaryStation(argc, argv, Prepare); }
