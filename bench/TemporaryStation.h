// Benchmarks run in a temporary station, never in the user's own; it is removed afterwards.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "win/registry.h"
#include "win/station.h"

// Runs the program's benchmarks in a fresh station; `prepare` (optional) runs in it first.
inline int RunInTemporaryStation(int argc, char** argv, void (*prepare)() = nullptr) {
  std::string dir = (std::filesystem::temp_directory_path() / "zelora-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 2;
  setenv("ZELORA_STATION", dir.c_str(), 1);
  zelora::station::ResetForTesting();
  if (prepare) prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  zelora::win::CloseRegistryConnection();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
