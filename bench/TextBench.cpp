// Code-page conversion throughput: 1252 and 932, to and from UTF-16, on about 1 MB of text.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "win/text.h"

namespace {

constexpr size_t kSize = 1 << 20;

// About 1 MB of text in a code page, built from a sample of that page's language.
std::string Sample(UINT cp) {
  const std::u16string line = cp == 932 ? u"日本語のテキストを読み上げます。ｶﾀｶﾅ と ASCII text, 12345.\r\n"
                                        : u"Le caf\u00E9 co\u00FBte 3,50 \u20AC \u2014 na\u00EFve \u00FCber Stra\u00DFe.\r\n";
  std::string bytes = zelora::win::WideToAnsi(line, cp);
  std::string text;
  while (text.size() + bytes.size() <= kSize) text += bytes;
  return text;
}

void MultiByteToWide(benchmark::State& state, UINT cp) {
  const std::string text = Sample(cp);
  std::vector<WCHAR> out(text.size());
  for (auto _ : state) {
    int n = MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void WideToMultiByte(benchmark::State& state, UINT cp) {
  const std::u16string wide = zelora::win::AnsiToWide(Sample(cp), cp);
  std::vector<char> out(wide.size() * 2);
  for (auto _ : state) {
    int n = WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), out.data(), static_cast<int>(out.size()),
                                nullptr, nullptr);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  // Bytes of the code-page text produced, so both directions are measured on the same amount of text.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(zelora::win::WideToAnsi(wide, cp).size()));
}

}  // namespace

BENCHMARK_CAPTURE(MultiByteToWide, cp1252, 1252)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WideToMultiByte, cp1252, 1252)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MultiByteToWide, cp932, 932)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WideToMultiByte, cp932, 932)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
