#include <benchmark/benchmark.h>

#include "win/station.h"

static void BM_StationDigest(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zelora::station::Digest());
}
BENCHMARK(BM_StationDigest);

BENCHMARK_MAIN();
